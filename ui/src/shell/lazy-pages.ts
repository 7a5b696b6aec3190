// Code that is fetched the first time it is shown: each of these modules becomes its own chunk,
// "/assets/<module>-<tag>.js".
import { lazy } from "react";
import { preloadableLazy } from "../lib/preloadable-lazy";

const loadProjectEditor = () => import("../pages/project/project-editor");
const projectEditor = preloadableLazy(() => loadProjectEditor().then((m) => ({ default: m.ProjectEditorPage })));
export const ProjectEditorPage = projectEditor.Component;

/**
 * Starts fetching the code a page opened on a project will show (the editor and the tab its address
 * names, with what that tab reads first) beside the start sequence, instead of one after the other
 * once each is needed.
 */
export function preloadForAddress(pathname: string, search: string): void {
  const projectId = /^\/project\/([^/]+)$/.exec(pathname)?.[1];
  if (!projectId) return;
  // Only a tab the address names is sure to be shown first (without one, an empty book opens on Idea).
  const tab = new URLSearchParams(search).get("tab");
  projectEditor
    .preload()
    .then(() => loadProjectEditor())
    .then((m) => {
      if (m.isTabValue(tab)) m.preloadTabScreen(tab, decodeURIComponent(projectId));
    })
    .catch(() => undefined); // the route's own load reports a failure; a malformed address preloads nothing
}
export const SettingsPage = lazy(() => import("../pages/settings/settings").then((m) => ({ default: m.SettingsPage })));
export const UserGuidePage = lazy(() => import("../pages/guide/user-guide").then((m) => ({ default: m.UserGuidePage })));
export const LegalPage = lazy(() => import("../pages/legal/legal").then((m) => ({ default: m.LegalPage })));
// A dialog of the sidebar that most starts never open.
export const UpdateDialog = lazy(() => import("./update/update-dialog").then((m) => ({ default: m.UpdateDialog })));
