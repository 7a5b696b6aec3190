// The batches that write a project's rows at once: the clone of a book for the next in its series.
import type { Project } from "./projects";

/** The include flags of a clone: what the new book takes over from its source. */
export interface CloneOptions {
  includeOutline: boolean;
  includeCharacters: boolean;
  includeWorldbuilding: boolean;
  includeConsistency: boolean;
  includeRelationships: boolean;
  includeTimeline: boolean;
  includeCompass: boolean;
  includeStyle: boolean;
  includeChapters: boolean;
  sharedWithSeries: boolean;
}

/** Argument `input` of `clone_project_batch`. */
export interface CloneProjectInput extends CloneOptions {
  sourceId: string;
  title: string;
}

/** The answer of `clone_project_batch`: the new book and the rows copied into it. */
export interface CloneProjectResult {
  project: Project;
  characterCount: number;
  worldbuildingCount: number;
  consistencyCount: number;
  relationshipCount: number;
  timelineCount: number;
  chapterCount: number;
}

/** The answer of `populate_outline_batch`: the rows the outline brought into the book. */
export interface PopulateOutlineResult {
  characterCount: number;
  worldbuildingCount: number;
  consistencyCount: number;
}
