// The word milestone reached by an autosave: checked after a save by the timer, each shown once per
// book while the tab is mounted.
import { useCallback, useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { checkWordMilestone, type MilestoneEvent } from "../../../lib/milestones";
import { countWords, totalWordCount } from "../../../lib/word-count";
import type { DraftCore } from "./draft-core";

export interface DraftMilestone {
  milestone: MilestoneEvent | null;
  closeMilestone: () => void;
  /** Checks the book's total after a node's text was saved. */
  check: (savedId: string, savedText: string) => Promise<void>;
  /** Forgets the milestones shown (another book). */
  reset: () => void;
}

export function useDraftMilestone(core: DraftCore): DraftMilestone {
  const [milestone, setMilestone] = useState<MilestoneEvent | null>(null);
  const shown = useRef(new Set<string>());
  const { nodesRef, projectRef } = core;
  const check = useCallback(
    async (savedId: string, savedText: string) => {
      // Counted per node and remembered (the list holds the saved text by now): only the saved
      // node's text is read again, not the whole book on every autosave.
      const list = nodesRef.current;
      const saved = list.find((n) => n.id === savedId);
      const total = totalWordCount(list) - (saved ? totalWordCount([saved]) : 0) + (saved ? countWords(savedText) : 0);
      const { projectId: forProject } = projectRef.current;
      try {
        const event = await checkWordMilestone(forProject, total);
        if (!event || shown.current.has(event.key) || projectRef.current.projectId !== forProject) return;
        shown.current.add(event.key);
        setMilestone(event);
      } catch (error) {
        reportFailure(error, { failure: "[milestones] Failed to check milestones", quiet: true });
      }
    },
    [nodesRef, projectRef],
  );
  const reset = useCallback(() => {
    shown.current = new Set();
  }, []);
  return { milestone, closeMilestone: () => setMilestone(null), check, reset };
}
