// The story compass (one per project: theme, central conflict, world rules, character goals) and
// what saving it sends.
import type { UpsertStoryCompassFields } from "../record-fields.generated";

export interface StoryCompass {
  id: string;
  projectId: string;
  theme: string | null;
  centralConflict: string | null;
  /** Written by the Compass tab as a list of texts; any JSON value may be stored. */
  worldRules: unknown;
  /** Written by the Compass tab as an object from character name to goal; any JSON value may be stored. */
  characterGoals: unknown;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `upsert_story_compass`: a field left out keeps its stored value. */
export interface UpsertStoryCompass extends UpsertStoryCompassFields {
  worldRules?: string[];
  characterGoals?: Record<string, string>;
}
