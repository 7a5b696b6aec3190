// The Outline tab's outline and its saving. The tab reads the project afresh when it mounts (the
// Draft tab may have written the outline since the workspace loaded it) and takes no edit before
// that read has ended. Every edit is saved at once through the one screen saver: saves run one at a
// time and an edit made while one runs replaces any older one still waiting, so the stored outline
// always ends as the last edit. The saver outlives the tab: a tab built again while a save runs
// starts from that outline, and the frame's flush before a quit waits for it.
import { useCallback, useEffect, useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { createScreenSaver } from "../../../lib/saver";
import { EMPTY_OUTLINE, outlineForSave, readOutline, sameJson, type Outline } from "./outline-model";

/** The outlines written by the tab, one record per project id. Every change is written at once. */
export const outlineSaver = createScreenSaver<Outline>({
  delayMs: 0,
  write: (projectId, outline) => callCommand("update_project", { id: projectId, input: { outline: outlineForSave(outline) } }),
});
outlineSaver.listen({
  saved: () => notify.success("Outline saved", { id: "outline-saved" }),
  // The saver's own retries of a failed save are only logged: the failure was shown already.
  failed: (_projectId, error, { retry }) =>
    reportFailure(error, { failure: "Failed to save outline", options: { id: "outline-save-failed" }, quiet: retry }),
});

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
  const [outline, setOutline] = useState<Outline>(
    () => outlineSaver.latest(projectId) ?? readOutline(project.outline) ?? EMPTY_OUTLINE,
  );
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
  // shows already leaves the tab's objects (and so its rows) as they are, and a stored outline
  // older than one still being saved is not shown.
  if (project.outline !== seenStored) {
    setSeenStored(project.outline);
    const stored = readOutline(project.outline);
    if (stored && !sameJson(stored, outline) && outlineSaver.latest(projectId) === undefined) setOutline(stored);
  }

  useEffect(() => {
    let live = true;
    // Read once the outline saves on their way have ended, so the read holds them.
    outlineSaver
      .settled()
      .then(() => callCommand("get_project", { id: projectId }))
      .then(
        (record) => {
          if (live) onUpdateRef.current(record);
        },
        (error: unknown) => reportFailure(error, { failure: "Failed to load project", quiet: true }),
      )
      .finally(() => {
        if (live) setReady(true);
      });
    return () => {
      live = false;
    };
  }, [projectId]);

  // The record of the newest outline's save goes to the workspace (an older one would show an
  // outline older than the edits still waiting).
  useEffect(
    () =>
      outlineSaver.listen({
        saved: (key, _outline, answer) => {
          if (key === projectId) onUpdateRef.current(answer as Project);
        },
      }),
    [projectId],
  );

  // Leaving the tab sends what waits at once.
  useEffect(() => () => void outlineSaver.flush(projectId), [projectId]);

  const running = useRef(0);
  const commit = useCallback(
    (next: Outline) => {
      setOutline(next);
      shownRef.current = next;
      running.current += 1;
      setSaving(true);
      return outlineSaver.write(projectId, next).finally(() => {
        running.current -= 1;
        if (running.current === 0) setSaving(false);
      });
    },
    [projectId],
  );

  const show = useCallback((next: Outline) => {
    setOutline(next);
    shownRef.current = next;
  }, []);

  const current = useCallback(() => shownRef.current, []);

  return { ready, outline, saving, commit, show, current };
}
