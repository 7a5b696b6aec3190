// Code that is fetched the first time it is shown: each of these modules becomes its own chunk,
// "/assets/<module>-<tag>.js".
import { lazy } from "react";

const loadProjectEditor = () => import("../pages/project/project-editor");
export const ProjectEditorPage = lazy(() => loadProjectEditor().then((m) => ({ default: m.ProjectEditorPage })));

/**
 * Starts fetching the code a page opened on a project will show (the editor and its first tab)
 * beside the start sequence, instead of one after the other once each is needed.
 */
export function preloadForAddress(pathname: string, search: string): void {
  if (!pathname.startsWith("/project/")) return;
  loadProjectEditor().then(
    (m) => m.preloadTabScreen(m.initialTab(new URLSearchParams(search).get("tab"))),
    () => undefined, // the route's own load reports a failure
  );
}
export const SettingsPage = lazy(() => import("../pages/settings/settings").then((m) => ({ default: m.SettingsPage })));
export const UserGuidePage = lazy(() => import("../pages/guide/user-guide").then((m) => ({ default: m.UserGuidePage })));
export const LegalPage = lazy(() => import("../pages/legal/legal").then((m) => ({ default: m.LegalPage })));
export const ImportDialog = lazy(() =>
  import("../components/import-dialog").then((m) => ({ default: m.ImportDialog })),
);
// Dialogs of the dashboard and the sidebar that most starts never open.
export const CloneProjectDialog = lazy(() =>
  import("../components/clone-project-dialog").then((m) => ({ default: m.CloneProjectDialog })),
);
export const UpdateDialog = lazy(() => import("./update/update-dialog").then((m) => ({ default: m.UpdateDialog })));
