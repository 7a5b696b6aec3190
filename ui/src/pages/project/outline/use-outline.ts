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
  /** Shows `next` and saves it. */
  commit: (next: Outline) => void;
}

export function useOutline(projectId: string, project: Project, onProjectUpdate: (project: Project) => void): UseOutline {
  const [outline, setOutline] = useState<Outline>(() => readOutline(project.outline) ?? EMPTY_OUTLINE);
  const [seenStored, setSeenStored] = useState<unknown>(project.outline);
  const [ready, setReady] = useState(false);
  const [saving, setSaving] = useState(false);
  const onUpdateRef = useRef(onProjectUpdate);
  useEffect(() => {
    onUpdateRef.current = onProjectUpdate;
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
  const running = useRef(false);

  const pump = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    while (queued.current) {
      const next = queued.current;
      queued.current = null;
      try {
        const record = await callCommand("update_project", { id: projectId, input: { outline: outlineForSave(next) } });
        // An earlier save's record would show an outline older than the edits still queued.
        if (!queued.current) onUpdateRef.current(record);
        notify.success("Outline saved", { id: "outline-saved" });
      } catch (error) {
        console.error("Failed to save outline:", error);
        notify.error("Failed to save outline", { id: "outline-save-failed" });
      }
    }
    running.current = false;
    setSaving(false);
  }, [projectId]);

  const commit = useCallback(
    (next: Outline) => {
      setOutline(next);
      queued.current = next;
      void pump();
    },
    [pump],
  );

  return { ready, outline, saving, commit };
}
