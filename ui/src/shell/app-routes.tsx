// The route table: every page sits in the app frame; pages other than the dashboard and the
// not-found page load on demand.
import { Route, Routes } from "react-router";
import { AppLayout } from "./app-layout";
import { DashboardTourStarter } from "./dashboard-tour-starter";
import { LegalPage, ProjectEditorPage, SettingsPage, UserGuidePage } from "./lazy-pages";
import { DashboardPage } from "../pages/dashboard/dashboard-page";
import { NotFoundPage } from "./not-found-page";

export interface AppRoutesProps {
  /** Yes while the onboarding tour should start on the dashboard. */
  tourPending: boolean;
}

export function AppRoutes({ tourPending }: AppRoutesProps) {
  return (
    <Routes>
      <Route element={<AppLayout />}>
        <Route
          path="/"
          element={
            <>
              <DashboardPage />
              {tourPending ? <DashboardTourStarter /> : null}
            </>
          }
        />
        <Route path="/project/:id" element={<ProjectEditorPage />} />
        <Route path="/settings" element={<SettingsPage />} />
        <Route path="/guide" element={<UserGuidePage />} />
        {/* The key is optional: "/legal/" alone is the legal page saying no document is named. */}
        <Route path="/legal/:doc?" element={<LegalPage />} />
        <Route path="*" element={<NotFoundPage />} />
      </Route>
    </Routes>
  );
}
