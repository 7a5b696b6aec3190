// Code that is fetched the first time it is shown: each of these modules becomes its own chunk,
// "/assets/<module>-<tag>.js".
import { lazy } from "react";

export const ProjectEditorPage = lazy(() =>
  import("../pages/project/project-editor").then((m) => ({ default: m.ProjectEditorPage })),
);
export const SettingsPage = lazy(() => import("../pages/settings/settings").then((m) => ({ default: m.SettingsPage })));
export const UserGuidePage = lazy(() => import("../pages/guide/user-guide").then((m) => ({ default: m.UserGuidePage })));
export const LegalPage = lazy(() => import("../pages/legal/legal").then((m) => ({ default: m.LegalPage })));
export const ImportDialog = lazy(() =>
  import("../components/import/import-dialog").then((m) => ({ default: m.ImportDialog })),
);
