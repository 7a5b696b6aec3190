// The Timeline tab's pure rules: which events each timeline shows, the summary figures, the names
// of linked records, the event dialog's form and what saving it sends, and the new sort orders of
// a reorder.
import type { Chapter } from "../../../core/records/chapters";
import type { CreateTimelineEvent, TimelineEvent, TimelineMode, UpdateTimelineEvent } from "../../../core/records/timeline-events";
import { buildBinderTree, readingOrder } from "../../../lib/binder-tree";
import { characterDisplayName } from "../../../lib/character-template";

export type TimelineView = "story" | "historical" | "combined";

/** A character as the timeline needs it: its id and its display name. */
export interface CharacterChoice {
  id: string;
  name: string;
}

/** Reads `list_characters` answers without trusting their shape: records without an id are left out. */
export function characterChoices(records: readonly unknown[]): CharacterChoice[] {
  const choices: CharacterChoice[] = [];
  for (const record of records) {
    if (typeof record !== "object" || record === null) continue;
    const { id, payload } = record as { id?: unknown; payload?: unknown };
    if (typeof id === "string") choices.push({ id, name: characterDisplayName(payload) });
  }
  return choices;
}

/** A text an event shows: an empty or blank text counts as not set. */
export const shownText = (value: string | null): string => (value && value.trim() !== "" ? value : "");

/** The story timeline: STORY events, narrowed to one character when a filter is set. */
export function storyEvents(events: readonly TimelineEvent[], characterFilter: string | null): TimelineEvent[] {
  return events.filter((e) => e.mode === "STORY" && (characterFilter === null || e.linkedCharacterId === characterFilter));
}

export const eventsOfMode = (events: readonly TimelineEvent[], mode: TimelineMode) => events.filter((e) => e.mode === mode);

/** The story view's summary strip over the (filtered) story events. */
export function storySummary(events: readonly TimelineEvent[]) {
  const distinct = (values: Array<string | null>) => new Set(values.filter((v): v is string => v !== null && v !== "")).size;
  return {
    events: events.length,
    characters: distinct(events.map((e) => e.linkedCharacterId)),
    chapters: distinct(events.map((e) => e.linkedChapterId)),
  };
}

/** The name of a linked character: empty without a link, "Unknown" when it is not loaded. */
export function characterLabel(id: string | null, characters: readonly CharacterChoice[]): string {
  if (!id) return "";
  return characters.find((c) => c.id === id)?.name ?? "Unknown";
}

/** The title of a linked binder node: empty without a link, "Unknown" when it is not loaded. */
export function chapterLabel(id: string | null, nodes: readonly Chapter[]): string {
  if (!id) return "";
  const node = nodes.find((n) => n.id === id);
  return node ? node.title : "Unknown";
}

/** The binder nodes an event may link to: chapters and scenes, in the order the manuscript reads. */
export const linkableNodes = (nodes: readonly Chapter[]): Chapter[] => readingOrder(buildBinderTree(nodes));

/** The mode a new event starts with in each view. */
export function modeForView(view: TimelineView): TimelineMode {
  return view === "historical" ? "HISTORICAL" : view === "combined" ? "COMBINED" : "STORY";
}

/** "STORY" → "Story". */
export const modeLabel = (mode: TimelineMode) => mode.charAt(0) + mode.slice(1).toLowerCase();

/** The event dialog's fields; an empty text means none. */
export interface EventForm {
  title: string;
  description: string;
  eventDate: string;
  mode: TimelineMode;
  linkedChapterId: string;
  linkedCharacterId: string;
}

export function emptyForm(mode: TimelineMode): EventForm {
  return { title: "", description: "", eventDate: "", mode, linkedChapterId: "", linkedCharacterId: "" };
}

export function formFromEvent(event: TimelineEvent): EventForm {
  return {
    title: event.title,
    description: event.description ?? "",
    eventDate: event.eventDate ?? "",
    mode: event.mode,
    linkedChapterId: event.linkedChapterId ?? "",
    linkedCharacterId: event.linkedCharacterId ?? "",
  };
}

/** A new event: the trimmed texts, with what is empty left out, and no sort order (the core places it last). */
export function createInput(projectId: string, form: EventForm): CreateTimelineEvent {
  const input: CreateTimelineEvent = { projectId, title: form.title.trim(), mode: form.mode };
  const description = form.description.trim();
  const eventDate = form.eventDate.trim();
  if (description) input.description = description;
  if (eventDate) input.eventDate = eventDate;
  if (form.linkedChapterId) input.linkedChapterId = form.linkedChapterId;
  if (form.linkedCharacterId) input.linkedCharacterId = form.linkedCharacterId;
  return input;
}

/**
 * A changed event: every field is sent, an emptied text as "" and "None" for a link as "" (which
 * the core stores as no link), so what the writer cleared stays cleared.
 */
export function updateInput(form: EventForm): UpdateTimelineEvent {
  return {
    title: form.title.trim(),
    description: form.description.trim(),
    eventDate: form.eventDate.trim(),
    mode: form.mode,
    linkedChapterId: form.linkedChapterId,
    linkedCharacterId: form.linkedCharacterId,
  };
}

/**
 * The sort orders after moving `movedId` to where `overId` stands. Sort orders are project-wide,
 * so the move is made in the whole list (events of other timelines keep their relative places),
 * which is then numbered from 0; answers only the events whose sort order changes.
 */
export function reorderedSortOrders(events: readonly TimelineEvent[], movedId: string, overId: string): Array<{ id: string; sortOrder: number }> {
  const ordered = events.map((e, index) => ({ e, index })).sort((a, b) => a.e.sortOrder - b.e.sortOrder || a.index - b.index).map(({ e }) => e);
  const from = ordered.findIndex((e) => e.id === movedId);
  const to = ordered.findIndex((e) => e.id === overId);
  if (from < 0 || to < 0 || from === to) return [];
  const [moved] = ordered.splice(from, 1);
  ordered.splice(to, 0, moved);
  return ordered.flatMap((e, sortOrder) => (e.sortOrder === sortOrder ? [] : [{ id: e.id, sortOrder }]));
}
