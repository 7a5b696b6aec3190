// The open node's snapshots: taking one, the history dialog's list, restoring and deleting. A
// restore keeps the current text first and takes no node an AI action owns.
import { useState } from "react";
import { callOrReport } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import type { ChapterSnapshot } from "../../../core/records/chapters";
import { snapshotLabel } from "./binder-ops";
import { applyText, type DraftCore } from "./draft-core";

export interface SnapshotHistoryState {
  open: boolean;
  loading: boolean;
  snapshots: ChapterSnapshot[];
}

export interface DraftSnapshots {
  history: SnapshotHistoryState;
  handleCreateSnapshot: () => Promise<boolean>;
  handleOpenSnapshots: () => Promise<void>;
  closeSnapshots: () => void;
  handleRestoreSnapshot: (snapshot: ChapterSnapshot) => Promise<void>;
  handleDeleteSnapshot: (snapshot: ChapterSnapshot) => Promise<void>;
}

const CLOSED_HISTORY: SnapshotHistoryState = { open: false, loading: false, snapshots: [] };

async function snapshotOf(chapterId: string, content: string, label: string): Promise<boolean> {
  const result = await callOrReport(
    "create_chapter_snapshot",
    { input: { chapterId, content, label } },
    { failure: "Failed to create snapshot" },
  );
  return result.ok;
}

async function createSnapshot(core: DraftCore): Promise<boolean> {
  const id = core.selectedRef.current;
  const text = core.textRef.current;
  if (!id || text.trim() === "") return false;
  const ok = await snapshotOf(id, text, snapshotLabel("Snapshot"));
  if (ok) notify.success("Snapshot created");
  return ok;
}

async function restoreSnapshot(core: DraftCore, snapshot: ChapterSnapshot, closeHistory: () => void): Promise<void> {
  const id = core.selectedRef.current;
  // An AI action owns the node's text until it is done or its proposal is decided.
  if (!id || core.aiLockRef.current === id) return;
  core.setBusy(true);
  try {
    // The current text is kept first; without that way back the restore does not go on.
    if (core.textRef.current.trim() !== "" && !(await createSnapshot(core))) return;
    if (!(await applyText(core, id, snapshot.content))) return;
    notify.success("Snapshot restored");
    closeHistory();
    await core.relist();
  } finally {
    core.setBusy(false);
  }
}

/** The snapshot operations of the open node, with the history dialog's state. */
export function useDraftSnapshots(core: DraftCore): DraftSnapshots {
  const [history, setHistory] = useState<SnapshotHistoryState>(CLOSED_HISTORY);
  const closeSnapshots = () => setHistory(CLOSED_HISTORY);
  return {
    history,
    handleCreateSnapshot: () => createSnapshot(core),
    handleOpenSnapshots: async () => {
      const id = core.selectedRef.current;
      if (!id) return;
      setHistory({ open: true, loading: true, snapshots: [] });
      const result = await callOrReport("list_chapter_snapshots", { chapterId: id }, { failure: "Failed to load snapshots" });
      setHistory((old) => ({ ...old, loading: false, snapshots: result.ok ? result.answer : [] }));
    },
    closeSnapshots,
    handleRestoreSnapshot: (snapshot) => restoreSnapshot(core, snapshot, closeSnapshots),
    handleDeleteSnapshot: async (snapshot) => {
      const result = await callOrReport("delete_chapter_snapshot", { id: snapshot.id }, { failure: "Failed to delete snapshot" });
      if (result.ok) setHistory((old) => ({ ...old, snapshots: old.snapshots.filter((s) => s.id !== snapshot.id) }));
    },
  };
}
