// The tabs' screens, each fetched the first time its tab is shown.
import { lazy, type ComponentType } from "react";
import { preloadableLazy } from "../../lib/preloadable-lazy";
import type { WorkspaceTabProps } from "./tab-props";
import type { TabValue } from "./workspace-tabs";

const draftScreen = preloadableLazy(() => import("./draft/draft-tab").then((m) => ({ default: m.DraftTab })));

export const TAB_SCREENS: Partial<Record<TabValue, ComponentType<WorkspaceTabProps>>> = {
  consistency: lazy(() => import("./consistency/consistency-tab").then((m) => ({ default: m.ConsistencyTab }))),
  idea: lazy(() => import("./idea/idea-tab").then((m) => ({ default: m.IdeaTab }))),
  outline: lazy(() => import("./outline/outline-tab").then((m) => ({ default: m.OutlineTab }))),
  draft: draftScreen.Component,
  characters: lazy(() => import("./characters/characters-tab").then((m) => ({ default: m.CharactersTab }))),
  worldbuilding: lazy(() => import("./world/worldbuilding-tab").then((m) => ({ default: m.WorldbuildingTab }))),
  timeline: lazy(() => import("./timeline/timeline-tab").then((m) => ({ default: m.TimelineTab }))),
  compass: lazy(() => import("./compass/compass-tab").then((m) => ({ default: m.CompassTab }))),
  chat: lazy(() => import("./chat/chat-tab").then((m) => ({ default: m.ChatTab }))),
  exports: lazy(() => import("./exports/exports-tab").then((m) => ({ default: m.ExportsTab }))),
  sessions: lazy(() => import("./sessions/sessions-tab").then((m) => ({ default: m.SessionsTab }))),
  review: lazy(() => import("./review/review-tab").then((m) => ({ default: m.ReviewTab }))),
};

/**
 * The screens worth fetching before the project is read (a page opens on the Draft tab most), with
 * what they read first.
 */
const PRELOADS: Partial<Record<TabValue, (projectId: string) => Promise<unknown>>> = {
  draft: (projectId) => draftScreen.preload().then(() => import("./draft/draft-tab").then((m) => m.prefetchNodeList(projectId))),
};

/** Starts fetching a tab's screen ahead of its first showing; a failure is left to that showing. */
export function preloadTabScreen(tab: TabValue, projectId: string): void {
  PRELOADS[tab]?.(projectId).catch(() => undefined);
}
