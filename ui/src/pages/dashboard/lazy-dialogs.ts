// Dialogs of the dashboard that most starts never open: each is fetched as its own chunk the first
// time it is shown.
import { lazy } from "react";

export const ImportDialog = lazy(() => import("./import/import-dialog").then((m) => ({ default: m.ImportDialog })));
export const CloneProjectDialog = lazy(() =>
  import("../../components/clone-project-dialog").then((m) => ({ default: m.CloneProjectDialog })),
);
