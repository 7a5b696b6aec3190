// The outcome of a move import applied at this start, shown once as a notice. The core hands the
// result out once and deletes it, so it is asked for once per page load, by one shared promise:
// a remount of the app root reuses the answer instead of losing it.
import { useEffect } from "react";
import { notify } from "../components/notifications";
import { callCommand } from "../core/commands";
import type { MoveResult } from "../core/records/move-files";
import { moveManifestSummary } from "../lib/move-manifest-summary";

let taken: Promise<MoveResult | null> | null = null;
let noticeRaised = false;

/** Sends `take_move_result` the first time only; a failure counts as no result. */
export function takeMoveResult(): Promise<MoveResult | null> {
  taken ??= callCommand("take_move_result").then(
    (result) => result ?? null,
    () => null,
  );
  return taken;
}

/** Forgets the taken result (tests only: a real page loads afresh instead). */
export function resetMoveResultForTests(): void {
  taken = null;
  noticeRaised = false;
}

const NOTICE_ID = "move-import-result";

export function showMoveResultNotice(result: MoveResult): void {
  if (result.ok) {
    const summary = result.manifest ? moveManifestSummary(result.manifest) : "Your projects";
    notify.success(`Moved in: ${summary}.`, {
      id: NOTICE_ID,
      duration: 10_000,
      description: result.backupFile
        ? `The projects that were here before are saved as ${result.backupFile} in Tallowind's data folder.`
        : undefined,
    });
  } else {
    notify.error("The import didn't finish, so nothing on this computer changed.", {
      id: NOTICE_ID,
      duration: 15_000,
      description: result.error || undefined,
    });
  }
}

/**
 * Asks for the move result as soon as the app root mounts, and raises its notice once the
 * notification area is on screen (`ready`). An answer that arrives after the root is gone is ignored.
 */
export function useMoveImportResult(ready: boolean): void {
  useEffect(() => {
    void takeMoveResult();
  }, []);
  useEffect(() => {
    if (!ready) return undefined;
    let live = true;
    void takeMoveResult().then((result) => {
      if (!live || !result || noticeRaised) return;
      noticeRaised = true;
      showMoveResultNotice(result);
    });
    return () => {
      live = false;
    };
  }, [ready]);
}
