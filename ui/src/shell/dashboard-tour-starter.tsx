import { useEffect, useRef } from "react";
import { useTour } from "../components/tour/tour-provider";
import { dashboardTourSteps } from "../components/tour/tour-steps";

const START_DELAY_MS = 500;

/**
 * Mounted beside the dashboard while onboarding is pending: starts the dashboard tour half a second
 * after the dashboard is shown, unless a tour already runs then or the writer has left by then.
 */
export function DashboardTourStarter() {
  const { startTour, isActive } = useTour();
  const activeWhenShown = useRef(isActive);
  useEffect(() => {
    if (activeWhenShown.current) return;
    const timer = setTimeout(() => startTour(dashboardTourSteps, { byItself: true }), START_DELAY_MS);
    return () => clearTimeout(timer);
  }, [startTour]);
  return null;
}
