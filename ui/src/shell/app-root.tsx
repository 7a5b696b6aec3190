import { useCallback, useEffect, useState } from "react";
import { BrowserRouter } from "react-router";
import { AppRoutes } from "./app-routes";
import { AppErrorBoundary } from "./app-error-boundary";
import { LoadingScreen } from "./loading-screen";
import { NotificationArea } from "../components/notifications";
import { QuickCapture } from "./quick-capture";
import { StartFailure } from "./start-failure";
import { TourProvider } from "../components/tour/tour-provider";
import { errorText } from "../lib/error-text";
import { startOnce } from "./start-sequence";
import { useMoveImportResult } from "./use-move-import-result";
import { useThemeSync } from "../lib/appearance/use-theme-sync";

type Phase = { kind: "loading" } | { kind: "failed"; message: string } | { kind: "running" };

/** The root of the interface: the start sequence, then the routed screens in the app frame. */
export function AppRoot() {
  const [phase, setPhase] = useState<Phase>({ kind: "loading" });
  const [tourPending, setTourPending] = useState(false);

  // In this order: the move result is asked for first, the theme synced, then the start runs.
  const endOnboarding = useCallback(() => setTourPending(false), []);

  useMoveImportResult(phase.kind !== "loading");
  useThemeSync();
  useEffect(() => {
    let live = true;
    startOnce().then(
      (settings) => {
        if (!live) return;
        setPhase({ kind: "running" });
        if (!settings.onboardingCompleted) setTourPending(true);
      },
      (error: unknown) => {
        if (live) setPhase({ kind: "failed", message: errorText(error) });
      },
    );
    return () => {
      live = false;
    };
  }, []);

  if (phase.kind === "loading") return <LoadingScreen />;
  if (phase.kind === "failed") {
    return (
      <>
        <StartFailure message={phase.message} />
        <NotificationArea />
      </>
    );
  }
  return (
    <BrowserRouter>
      <TourProvider onComplete={endOnboarding}>
        <AppErrorBoundary>
          <AppRoutes tourPending={tourPending} />
        </AppErrorBoundary>
      </TourProvider>
      <QuickCapture />
      <NotificationArea />
    </BrowserRouter>
  );
}
