// Loading the tab's book, on mount and for every other book: the record, the node list, the notes
// and the characters. What the previous book left unsaved is sent first, and answers that arrive
// for a book the tab has left are dropped.
import { useEffect } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { SceneNote } from "../../../core/records/chapters";
import type { DraftCore } from "./draft-core";
import { takePrefetchedNodeList } from "./draft-prefetch";

export interface DraftLoadTargets {
  setLoaded: (loaded: boolean) => void;
  setNotes: (notes: SceneNote[]) => void;
  setCharacters: (characters: unknown[]) => void;
  /** Forgets what was shown for the previous book. */
  forgetBook: () => void;
}

/** The character list as the tab's AI features read it: each character's stored payload. */
export function characterPayloads(list: readonly unknown[]): unknown[] {
  return list.map((c) => (c as { payload?: unknown }).payload);
}

export function useDraftLoad(core: DraftCore, projectId: string, targets: DraftLoadTargets): void {
  const { setLoaded, setNotes, setCharacters, forgetBook } = targets;
  useEffect(() => {
    let live = true;
    const { saver, setNodes, setProject } = core;
    void saver.flush();
    core.projectRef.current = { projectId, project: null };
    core.selectedRef.current = null;
    core.setSelectedId(null);
    core.setText("");
    setLoaded(false);
    setNodes([]);
    setNotes([]);
    setProject(null);
    forgetBook();
    void callCommand("get_project", { id: projectId })
      .then((record) => {
        if (!live) return;
        core.projectRef.current = { projectId, project: record };
        setProject(record);
      })
      .catch(() => undefined);
    // The list is read once the saves still on their way have ended, so it holds their text; an early
    // list read before one of them is not used.
    const prefetched = takePrefetchedNodeList(projectId);
    const early = saver.hasUnsaved() ? null : prefetched;
    void (early ?? saver.settled().then(() => callCommand("list_chapters", { projectId })))
      .then((list) => {
        if (live) setNodes(list);
      })
      .catch((error: unknown) => reportFailure(error, { failure: "Failed to load chapters" }))
      .finally(() => {
        if (live) setLoaded(true);
      });
    void callCommand("list_scene_notes", { projectId })
      .then((list) => {
        if (live) setNotes(list);
      })
      .catch((error: unknown) => reportFailure(error, { failure: "Failed to load notes", quiet: true }));
    void callCommand("list_characters", { projectId })
      .then((list) => {
        if (live) setCharacters(characterPayloads(list));
      })
      .catch((error: unknown) => reportFailure(error, { failure: "Failed to load characters", quiet: true }));
    return () => {
      live = false;
    };
  }, [core, projectId, setLoaded, setNotes, setCharacters, forgetBook]);
}
