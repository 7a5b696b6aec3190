// The timeline events table: dated happenings of the story world, in the story's own chronology,
// its historical backdrop or both, optionally linked to a binder node and a character.
import type { CreateTimelineEventFields, UpdateTimelineEventFields } from "../record-fields.generated";

/** The three timelines an event can belong to, in display order. */
export const TIMELINE_MODES = ["STORY", "HISTORICAL", "COMBINED"] as const;
export type TimelineMode = (typeof TIMELINE_MODES)[number];

export interface TimelineEvent {
  id: string;
  projectId: string;
  title: string;
  description: string | null;
  /** Free text ("Year 1142, Dawn"), never parsed. */
  eventDate: string | null;
  mode: TimelineMode;
  linkedChapterId: string | null;
  linkedCharacterId: string | null;
  /** Project-wide, over every mode. */
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `create_timeline_event`; without `sortOrder` the core places it last. */
export interface CreateTimelineEvent extends CreateTimelineEventFields {
  mode?: TimelineMode;
}

/**
 * Argument `input` of `update_timeline_event`: a field left out keeps its stored value, an empty
 * text empties it, and an empty link removes the link.
 */
export interface UpdateTimelineEvent extends UpdateTimelineEventFields {
  mode?: TimelineMode;
}
