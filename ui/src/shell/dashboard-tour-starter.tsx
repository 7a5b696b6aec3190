/**
 * Mounted beside the dashboard while the onboarding tour is pending; it starts the dashboard tour.
 * The tour itself is not built yet, so for now it starts nothing.
 */
export function DashboardTourStarter() {
  return null;
}
