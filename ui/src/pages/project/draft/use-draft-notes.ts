// The book's scene notes: the list the notes panel shows, and adding, resolving and deleting a
// note (a new note belongs to the open node, if any).
import { useCallback, useState } from "react";
import { callOrReport } from "../../../components/call-or-report";
import type { SceneNote } from "../../../core/records/chapters";
import type { DraftCore } from "./draft-core";

export interface DraftNotes {
  notes: SceneNote[];
  setNotes: (notes: SceneNote[]) => void;
  handleCreateNote: (content: string, noteType: string) => Promise<boolean>;
  handleToggleNote: (note: SceneNote) => Promise<void>;
  handleDeleteNote: (note: SceneNote) => Promise<void>;
}

export function useDraftNotes(core: DraftCore): DraftNotes {
  const [notes, setNotes] = useState<SceneNote[]>([]);
  const { projectRef, selectedRef } = core;
  const reloadNotes = useCallback(async () => {
    const { projectId: forProject } = projectRef.current;
    const loaded = await callOrReport("list_scene_notes", { projectId: forProject }, { failure: "Failed to load notes", quiet: true });
    if (loaded.ok && projectRef.current.projectId === forProject) setNotes(loaded.answer);
  }, [projectRef]);
  return {
    notes,
    setNotes,
    handleCreateNote: async (content, noteType) => {
      const trimmed = content.trim();
      if (trimmed === "") return false;
      const chapterId = selectedRef.current;
      const result = await callOrReport(
        "create_scene_note",
        { input: { projectId: projectRef.current.projectId, content: trimmed, noteType, ...(chapterId ? { chapterId } : {}) } },
        { failure: "Failed to create note" },
      );
      if (!result.ok) return false;
      await reloadNotes();
      return true;
    },
    handleToggleNote: async (note) => {
      const args = { id: note.id, input: { resolved: !note.resolved } };
      const toggled = await callOrReport("update_scene_note", args, { failure: "Failed to toggle note", quiet: true });
      if (!toggled.ok) return;
      await reloadNotes();
    },
    handleDeleteNote: async (note) => {
      const deleted = await callOrReport("delete_scene_note", { id: note.id }, { failure: "Failed to delete note", quiet: true });
      if (!deleted.ok) return;
      await reloadNotes();
    },
  };
}
