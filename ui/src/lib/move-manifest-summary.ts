// The one-line summary of a move file's counts, for the notice after a move import.
import type { MoveManifestCounts } from "../core/records/move-files";

const count = (n: number, noun: string) => `${n.toLocaleString()} ${noun}${n === 1 ? "" : "s"}`;

/** "3 projects, 41 chapters, 1 character": each count with the locale's digit grouping. */
export function moveManifestSummary(manifest: MoveManifestCounts): string {
  return [
    count(manifest.projects, "project"),
    count(manifest.chapters, "chapter"),
    count(manifest.characters, "character"),
  ].join(", ");
}
