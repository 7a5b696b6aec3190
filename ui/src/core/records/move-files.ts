// Move files: what the core reports of one it wrote, read or applied at start.

/** The counts of a move file that its summary names. */
export interface MoveManifestCounts {
  projects: number;
  chapters: number;
  characters: number;
}

/** The description of one move file, as the file's manifest holds it. */
export interface MoveManifest extends MoveManifestCounts {
  formatVersion: number;
  appVersion: string;
  schemaVersion: number;
  /** RFC 3339 in UTC. */
  createdAt: string;
  /** "linux", "windows", "macos" or another system's name. */
  platform: string;
  fonts: number;
  databaseBytes: number;
}

/** A move file someone chose to import, and how many projects it would replace here. */
export interface MoveInspection {
  manifest: MoveManifest;
  localProjects: number;
}

/** The outcome of a move import applied at this start. */
export interface MoveResult {
  ok: boolean;
  error: string | null;
  manifest: MoveManifestCounts | null;
  backupFile: string | null;
}
