import { PlaceholderPage } from "./placeholder-page";

/** The route "/": the writer's projects (the full dashboard arrives with the projects screens). */
export function DashboardPage() {
  return (
    <PlaceholderPage title="Dashboard" testId="dashboard-page">
      <div className="rounded-lg border bg-card p-6 text-card-foreground shadow-sm">
        <p className="text-sm text-muted-foreground">Your projects will appear here.</p>
      </div>
    </PlaceholderPage>
  );
}
