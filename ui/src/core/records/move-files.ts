// Move files: what the core reports of one it wrote, read or applied at start.

/** The counts of a move file that its summary names. */
export interface MoveManifestCounts {
  projects: number;
  chapters: number;
  characters: number;
}

/** The outcome of a move import applied at this start. */
export interface MoveResult {
  ok: boolean;
  error: string | null;
  manifest: MoveManifestCounts | null;
  backupFile: string | null;
}
