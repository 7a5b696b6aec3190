// The Idea tab's working copies and their saving, through the one screen saver: each save is bound
// to the project it was typed for, saves run in order and the newest copies win. The saver outlives
// the tab, so a tab built again while a save waits or runs starts from what was typed last, and
// a save that lands after the tab was left still hands its record to the workspace.
import { useCallback, useEffect, useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { createScreenSaver } from "../../../lib/saver";
import { copiesFrom, savePayload, type IdeaCopies } from "./idea-save";

export const AUTOSAVE_DELAY_MS = 1500;

/** The Idea tab's saves, one record per project id. */
export const ideaSaver = createScreenSaver<IdeaCopies>({
  delayMs: AUTOSAVE_DELAY_MS,
  write: (projectId, copies) => callCommand("update_project", { id: projectId, input: savePayload(copies) }),
});

// The workspace's hand for re-read records. It stays set after the tab is left (the workspace
// ignores a record of another book), so the workspace's project never lags behind a save.
let handRecord: ((project: Project) => void) | null = null;
ideaSaver.listen({
  saved: (_key, _copies, answer) => handRecord?.(answer as Project),
  // The saver's own retries of a failed save are only logged: the failure was shown already.
  failed: (_key, error, { retry }) => reportFailure(error, { failure: "Failed to save", quiet: retry }),
});

/** Stores a value an answer brought (the voice profile) into the newest copies of `projectId`. */
export function changeNewestCopies(projectId: string, change: (newest: IdeaCopies) => IdeaCopies): Promise<boolean> {
  return ideaSaver.update(projectId, change, async () => copiesFrom(await callCommand("get_project", { id: projectId })));
}

/** The copies a tab shows for a project: the ones still being saved, else the project's. */
const startingCopies = (project: Project) => ideaSaver.latest(project.id) ?? copiesFrom(project);

export function useIdeaCopies(project: Project, onProjectUpdate: (project: Project) => void) {
  const [copies, setCopies] = useState<IdeaCopies>(() => startingCopies(project));
  const copiesRef = useRef(copies);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    handRecord = onProjectUpdate;
  }, [onProjectUpdate]);

  const show = useCallback((next: IdeaCopies) => {
    copiesRef.current = next;
    setCopies(next);
  }, []);

  // A value stored by an answer for the project shown (the voice profile) joins the copies.
  useEffect(
    () =>
      ideaSaver.listen({
        changed: (projectId, value) => {
          if (copiesRef.current.projectId === projectId) show(value);
        },
      }),
    [show],
  );

  /** Applies an edit; the saver sends the copies 1.5 seconds after the last one. */
  const edit = useCallback(
    (change: Partial<Omit<IdeaCopies, "projectId">> | ((old: IdeaCopies) => Partial<IdeaCopies>)) => {
      const old = copiesRef.current;
      const next = { ...old, ...(typeof change === "function" ? change(old) : change), projectId: old.projectId };
      show(next);
      ideaSaver.edit(next.projectId, next);
    },
    [show],
  );

  /** "Save All Changes": saves the copies at once. */
  const saveAll = useCallback(async () => {
    setSaving(true);
    try {
      await ideaSaver.write(copiesRef.current.projectId, copiesRef.current);
    } finally {
      setSaving(false);
    }
  }, []);

  // Another book: the old one's pending save goes to the old one, then the copies start afresh.
  // The same book handed back after a save keeps the copies.
  const projectRef = useRef(project);
  useEffect(() => {
    projectRef.current = project;
  });
  useEffect(() => {
    if (copiesRef.current.projectId === project.id) return;
    void ideaSaver.flush(copiesRef.current.projectId);
    show(startingCopies(projectRef.current));
  }, [project.id, show]);

  // Leaving the tab sends what waits at once.
  useEffect(() => () => void ideaSaver.flush(copiesRef.current.projectId), []);

  return { copies, edit, saveAll, saving };
}
