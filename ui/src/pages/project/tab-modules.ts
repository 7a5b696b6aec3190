// The tabs' screens, each fetched the first time its tab is shown.
import { lazy, type ComponentType } from "react";
import type { WorkspaceTabProps } from "./tab-props";
import type { TabValue } from "./workspace-tabs";

export const TAB_SCREENS: Partial<Record<TabValue, ComponentType<WorkspaceTabProps>>> = {
  idea: lazy(() => import("./idea/idea-tab").then((m) => ({ default: m.IdeaTab }))),
  draft: lazy(() => import("./draft/draft-tab").then((m) => ({ default: m.DraftTab }))),
  sessions: lazy(() => import("./sessions/sessions-tab").then((m) => ({ default: m.SessionsTab }))),
};
