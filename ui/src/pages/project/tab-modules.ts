// The tabs' screens, each fetched the first time its tab is shown.
import { lazy, type ComponentType } from "react";
import type { WorkspaceTabProps } from "./tab-props";
import type { TabValue } from "./workspace-tabs";

export const TAB_SCREENS: Partial<Record<TabValue, ComponentType<WorkspaceTabProps>>> = {
  consistency: lazy(() => import("./consistency/consistency-tab").then((m) => ({ default: m.ConsistencyTab }))),
  idea: lazy(() => import("./idea/idea-tab").then((m) => ({ default: m.IdeaTab }))),
  outline: lazy(() => import("./outline/outline-tab").then((m) => ({ default: m.OutlineTab }))),
  draft: lazy(() => import("./draft/draft-tab").then((m) => ({ default: m.DraftTab }))),
  characters: lazy(() => import("./characters/characters-tab").then((m) => ({ default: m.CharactersTab }))),
  worldbuilding: lazy(() => import("./world/worldbuilding-tab").then((m) => ({ default: m.WorldbuildingTab }))),
  timeline: lazy(() => import("./timeline/timeline-tab").then((m) => ({ default: m.TimelineTab }))),
  compass: lazy(() => import("./compass/compass-tab").then((m) => ({ default: m.CompassTab }))),
  chat: lazy(() => import("./chat/chat-tab").then((m) => ({ default: m.ChatTab }))),
  exports: lazy(() => import("./exports/exports-tab").then((m) => ({ default: m.ExportsTab }))),
  sessions: lazy(() => import("./sessions/sessions-tab").then((m) => ({ default: m.SessionsTab }))),
};

/** The screens worth fetching before the project is read: a page opens on the Draft tab most. */
const PRELOADS: Partial<Record<TabValue, () => Promise<unknown>>> = {
  draft: () => import("./draft/draft-tab"),
};

/** Starts fetching a tab's screen ahead of its first showing; a failure is left to that showing. */
export function preloadTabScreen(tab: TabValue): void {
  PRELOADS[tab]?.().catch(() => undefined);
}
