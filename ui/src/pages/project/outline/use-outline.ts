// The Outline tab's outline and its saving. The tab reads the project afresh when it mounts (the
// Draft tab may have written the outline since the workspace loaded it) and takes no edit before
// that read has ended. Every edit is saved at once, one save at a time; edits made while a save
// runs are sent together by the next save, so the stored outline always ends as the last edit.
import { useCallback, useEffect, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { EMPTY_OUTLINE, outlineForSave, readOutline, sameJson, type Outline } from "./outline-model";

export interface UseOutline {
  /** Yes once the fresh read of the project has ended (whether or not it worked). */
  ready: boolean;
  outline: Outline;
  saving: boolean;
  /**
   * Shows `next` and saves it; resolves once a save holding it has ended: yes when it was stored
   * (a later edit may have been stored with it), no when that save failed.
   */
  commit: (next: Outline) => Promise<boolean>;
  /** Shows `next` without saving it (the outline was stored another way, or a change is undone). */
  show: (next: Outline) => void;
  /** The outline shown now, for work that ends after later renders. */
  current: () => Outline;
}

export function useOutline(projectId: string, project: Project, onProjectUpdate: (project: Project) => void): UseOutline {
  const [outline, setOutline] = useState<Outline>(() => readOutline(project.outline) ?? EMPTY_OUTLINE);
  const [seenStored, setSeenStored] = useState<unknown>(project.outline);
  const [ready, setReady] = useState(false);
  const [saving, setSaving] = useState(false);
  const onUpdateRef = useRef(onProjectUpdate);
  const shownRef = useRef(outline);
  useEffect(() => {
    onUpdateRef.current = onProjectUpdate;
    shownRef.current = outline;
  });

  // The outline follows the project's stored one whenever that changes; an echo of what the tab
  // shows already leaves the tab's objects (and so its rows) as they are.
  if (project.outline !== seenStored) {
    setSeenStored(project.outline);
    const stored = readOutline(project.outline);
    if (stored && !sameJson(stored, outline)) setOutline(stored);
  }

  useEffect(() => {
    let live = true;
    callCommand("get_project", { id: projectId }).then(
      (record) => {
        if (live) onUpdateRef.current(record);
      },
      (error: unknown) => console.error("Failed to load project:", error),
    ).finally(() => {
      if (live) setReady(true);
    });
    return () => {
      live = false;
    };
  }, [projectId]);

  const queued = useRef<Outline | null>(null);
  // Who waits for the queued outline's save: edits queued together are stored together.
  const waiting = useRef<Array<(stored: boolean) => void>>([]);
  const running = useRef(false);

  const pump = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    while (queued.current) {
      const next = queued.current;
      const waiters = waiting.current;
      queued.current = null;
      waiting.current = [];
      let stored = false;
      try {
        const record = await callCommand("update_project", { id: projectId, input: { outline: outlineForSave(next) } });
        // An earlier save's record would show an outline older than the edits still queued.
        if (!queued.current) onUpdateRef.current(record);
        notify.success("Outline saved", { id: "outline-saved" });
        stored = true;
      } catch (error) {
        console.error("Failed to save outline:", error);
        notify.error("Failed to save outline", { id: "outline-save-failed" });
      }
      for (const resolve of waiters) resolve(stored);
    }
    running.current = false;
    setSaving(false);
  }, [projectId]);

  const commit = useCallback(
    (next: Outline) => {
      setOutline(next);
      shownRef.current = next;
      queued.current = next;
      const done = new Promise<boolean>((resolve) => waiting.current.push(resolve));
      void pump();
      return done;
    },
    [pump],
  );

  const show = useCallback((next: Outline) => {
    setOutline(next);
    shownRef.current = next;
  }, []);

  const current = useCallback(() => shownRef.current, []);

  return { ready, outline, saving, commit, show, current };
}
