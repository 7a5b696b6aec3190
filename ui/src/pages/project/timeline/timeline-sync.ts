// "Sync from Outline": adds an event for every outline scene and every HISTORY world item the
// timeline does not have yet. It only adds; it never changes or removes an event, and asks no model.
import type { Chapter } from "../../../core/records/chapters";
import type { CreateTimelineEvent, TimelineEvent } from "../../../core/records/timeline-events";
import { outlineScenes } from "./outline-scenes";

/** The calls the sync makes; each rejects with the core's text. */
export interface SyncCalls {
  listEvents: () => Promise<TimelineEvent[]>;
  listChapters: () => Promise<Chapter[]>;
  /** The project's outline (free JSON). */
  getOutline: () => Promise<unknown>;
  listWorldItems: () => Promise<unknown[]>;
  createEvent: (input: CreateTimelineEvent) => Promise<unknown>;
}

export interface SyncCounts {
  story: number;
  historical: number;
}

/** The keys of a HISTORY item's details that may hold its date, first found wins. */
export const HISTORY_DATE_KEYS = ["dateOrEra", "date", "timestamp", "era"] as const;

const fold = (title: string) => title.trim().toLowerCase();

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A HISTORY world item as an event to create (without project), or null when it is not one. */
export function historicalEventFrom(item: unknown): Omit<CreateTimelineEvent, "projectId"> | null {
  if (!isObject(item) || item.type !== "HISTORY" || typeof item.name !== "string") return null;
  const title = item.name.trim();
  if (title === "") return null;
  const data = isObject(item.data) ? item.data : {};
  const event: Omit<CreateTimelineEvent, "projectId"> = { title, mode: "HISTORICAL" };
  if (typeof data.description === "string" && data.description.trim() !== "") event.description = data.description;
  for (const key of HISTORY_DATE_KEYS) {
    const value = data[key];
    if (typeof value === "string" && value.trim() !== "") {
      event.eventDate = value.trim();
      break;
    }
  }
  return event;
}

/**
 * Runs the sync for `projectId`. The events are read afresh first, so a timeline whose earlier
 * load failed is never filled twice; a failing read rejects before anything is created. Events
 * are created one at a time without a sort order, so the core places each after every stored
 * event and the outline's order is kept. A create that fails is logged and passed over.
 */
export async function syncTimeline(projectId: string, calls: SyncCalls): Promise<SyncCounts> {
  const [events, nodes, outline, worldItems] = await Promise.all([
    calls.listEvents(),
    calls.listChapters(),
    calls.getOutline(),
    calls.listWorldItems(),
  ]);
  const known = new Set(events.map((e) => fold(e.title)));
  // Only chapters and scenes can be linked; with several of one title the last in the list wins.
  const nodeByTitle = new Map<string, string>();
  for (const node of nodes) {
    if (node.nodeType === "CHAPTER" || node.nodeType === "SCENE") nodeByTitle.set(fold(node.title), node.id);
  }

  const counts: SyncCounts = { story: 0, historical: 0 };
  const add = async (input: CreateTimelineEvent, kind: keyof SyncCounts) => {
    const key = fold(input.title);
    if (known.has(key)) return;
    try {
      await calls.createEvent(input);
      known.add(key);
      counts[kind] += 1;
    } catch (error) {
      console.warn(`Failed to create ${kind} event "${input.title}":`, error);
    }
  };

  for (const scene of outlineScenes(outline)) {
    const input: CreateTimelineEvent = { projectId, title: scene.title, mode: "STORY" };
    if (scene.description !== undefined) input.description = scene.description;
    const linked = nodeByTitle.get(fold(scene.title));
    if (linked !== undefined) input.linkedChapterId = linked;
    await add(input, "story");
  }
  for (const item of worldItems) {
    const event = historicalEventFrom(item);
    if (event) await add({ projectId, ...event }, "historical");
  }
  return counts;
}

/** The notice after a sync: information when nothing was added, else what was added. */
export function syncNotice({ story, historical }: SyncCounts): { kind: "info" | "success"; text: string } {
  if (story === 0 && historical === 0) {
    return { kind: "info", text: "Timeline is already in sync with your outline and worldbuilding." };
  }
  const parts: string[] = [];
  if (story > 0) parts.push(`${story} story event${story === 1 ? "" : "s"}`);
  if (historical > 0) parts.push(`${historical} historical event${historical === 1 ? "" : "s"}`);
  return {
    kind: "success",
    text: `Added ${parts.join(" and ")} from your outline${historical > 0 ? " and worldbuilding" : ""}.`,
  };
}
