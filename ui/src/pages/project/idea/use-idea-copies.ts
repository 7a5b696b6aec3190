// The Idea tab's working copies and their saving. Each copy knows the project it belongs to, and a
// save writes only there: when the workspace moves to another book, a pending save is sent to the
// book it was made for before the copies are refilled.
import { useCallback, useEffect, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { copiesFrom, savePayload, type IdeaCopies } from "./idea-save";

export const AUTOSAVE_DELAY_MS = 1500;

export function useIdeaCopies(project: Project, onProjectUpdate: (project: Project) => void) {
  const [copies, setCopies] = useState<IdeaCopies>(() => copiesFrom(project));
  const copiesRef = useRef(copies);
  const pending = useRef<{ timer: ReturnType<typeof setTimeout>; projectId: string } | null>(null);
  const [saving, setSaving] = useState(false);
  const onUpdateRef = useRef(onProjectUpdate);
  useEffect(() => {
    onUpdateRef.current = onProjectUpdate;
  });

  const saveNow = useCallback(async (values: IdeaCopies) => {
    setSaving(true);
    try {
      const record = await callCommand("update_project", { id: values.projectId, input: savePayload(values) });
      onUpdateRef.current(record);
    } catch (error) {
      console.error("Failed to save:", error);
      notify.error("Failed to save");
    } finally {
      setSaving(false);
    }
  }, []);

  // Sends a pending save to its project at once.
  const flush = useCallback(() => {
    const waiting = pending.current;
    if (!waiting) return;
    clearTimeout(waiting.timer);
    pending.current = null;
    if (copiesRef.current.projectId === waiting.projectId) void saveNow(copiesRef.current);
  }, [saveNow]);

  /** Applies an edit and restarts the save timer; the save sends the values current when it runs. */
  const edit = useCallback(
    (change: Partial<Omit<IdeaCopies, "projectId">> | ((old: IdeaCopies) => Partial<IdeaCopies>)) => {
      const old = copiesRef.current;
      const next = { ...old, ...(typeof change === "function" ? change(old) : change), projectId: old.projectId };
      copiesRef.current = next;
      setCopies(next);
      if (pending.current) clearTimeout(pending.current.timer);
      const projectId = next.projectId;
      pending.current = {
        projectId,
        timer: setTimeout(() => {
          pending.current = null;
          // A pending save still runs after the tab is left: the copies stay in this ref.
          if (copiesRef.current.projectId === projectId) void saveNow(copiesRef.current);
        }, AUTOSAVE_DELAY_MS),
      };
    },
    [saveNow],
  );

  /** "Save All Changes": saves at once; a pending timer still saves again later. */
  const saveAll = useCallback(() => saveNow(copiesRef.current), [saveNow]);

  /** Puts a value into the copies without a save, when they still belong to `projectId`. */
  const mergeQuietly = useCallback((projectId: string, change: (old: IdeaCopies) => Partial<IdeaCopies>) => {
    if (copiesRef.current.projectId !== projectId) return;
    copiesRef.current = { ...copiesRef.current, ...change(copiesRef.current), projectId };
    setCopies(copiesRef.current);
  }, []);

  // Another book: the old one's pending save goes to the old one, then the copies start afresh.
  // The same book handed back after a save keeps the copies.
  const projectRef = useRef(project);
  useEffect(() => {
    projectRef.current = project;
  });
  useEffect(() => {
    if (copiesRef.current.projectId === project.id) return;
    flush();
    copiesRef.current = copiesFrom(projectRef.current);
    setCopies(copiesRef.current);
  }, [project.id, flush]);

  /** The project the copies belong to now; AI results started for another one are dropped. */
  const currentProjectId = useCallback(() => copiesRef.current.projectId, []);

  return { copies, edit, saveAll, saving, mergeQuietly, currentProjectId };
}
