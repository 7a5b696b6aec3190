/** The counts of a move file that its summary names. */
export interface MoveManifestCounts {
  projects: number;
  chapters: number;
  characters: number;
}

const count = (n: number, noun: string) => `${n.toLocaleString()} ${noun}${n === 1 ? "" : "s"}`;

/** "3 projects, 41 chapters, 1 character": each count with the locale's digit grouping. */
export function moveManifestSummary(manifest: MoveManifestCounts): string {
  return [
    count(manifest.projects, "project"),
    count(manifest.chapters, "chapter"),
    count(manifest.characters, "character"),
  ].join(", ");
}
