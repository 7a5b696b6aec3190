// The counts the core derives from a project's own rows.

/** The answer of `get_project_stats`: counts of the project's own rows. */
export interface ProjectStats {
  totalWords: number;
  chapterCount: number;
  chaptersWithContent: number;
  characterCount: number;
  worldbuildingCount: number;
  consistencyCount: number;
  sceneCount: number;
  relationshipCount: number;
  timelineEventCount: number;
  exportCount: number;
  unresolvedNotes: number;
  snapshotCount: number;
}
