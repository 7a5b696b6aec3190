// The fixed texts and small pure rules of moving to another computer: the file kind, the default
// save name, sizes and counts as the move dialogs show them.
import type { FileFilter } from "../../core/frame/dialog";
import type { MoveManifestCounts } from "../../core/records/move-files";
import { moveManifestSummary } from "../../lib/move-manifest-summary";

export const MOVE_EXTENSION = "tallowind-move";

export const moveFileFilter: FileFilter = { name: "Tallowind move file", extensions: [MOVE_EXTENSION] };

/** "Tallowind-move-2026-03-01.tallowind-move", dated in UTC. */
export function defaultMoveFileName(now: Date = new Date()): string {
  return `Tallowind-move-${now.toISOString().slice(0, 10)}.${MOVE_EXTENSION}`;
}

/** The chosen path with the move extension, added when it does not end with it (any letter case). */
export function ensureMoveExtension(path: string): string {
  return path.toLowerCase().endsWith(`.${MOVE_EXTENSION}`) ? path : `${path}.${MOVE_EXTENSION}`;
}

const PLATFORM_LABELS: Record<string, string> = { windows: "Windows", macos: "Mac", linux: "Linux" };

export function platformLabel(platform: string): string {
  return Object.hasOwn(PLATFORM_LABELS, platform) ? PLATFORM_LABELS[platform] : platform;
}

/** "1 KB" at the least, then one decimal of MB, then two of GB. */
export function formatMoveSize(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  if (bytes < 1_073_741_824) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${(bytes / 1_073_741_824).toFixed(2)} GB`;
}

/** "1 project", "12,345 projects": the number in the user's locale with the fitting word. */
export function countLabel(n: number, singular: string, plural = `${singular}s`): string {
  return `${n.toLocaleString()} ${n === 1 ? singular : plural}`;
}

/** "2 projects, 14 chapters, 1 character" (the same summary as the notice after an import). */
export const moveSummary: (manifest: MoveManifestCounts) => string = moveManifestSummary;

/** A failure as the move dialogs show it: a text as it is, an error's message, else a fixed text. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "Something went wrong.";
}
