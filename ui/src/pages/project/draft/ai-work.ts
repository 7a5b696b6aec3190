// The one AI action at a time of a book and the proposal it leaves for review, kept per book
// (book-ai-work.ts) so that an answer that comes while the writer is elsewhere waits for the book's
// Draft tab. The node an action works on, or whose proposal waits, is locked: its editor takes no
// typing until the action is done or the proposal is decided, in the tab built again too.
import { useEffect } from "react";
import { notify } from "../../../components/notifications";
import { bookAiWork, changeBookAiWork, useBookAiWork } from "./book-ai-work";
import type { DraftAiAccess } from "./draft-ai-access";
import { changesText, type Proposal } from "./proposal";

export interface AiWork {
  workingNodeId: string | null;
  pendingProposal: Proposal | null;
  /** The book's pending proposal, read at call time. */
  pending: () => Proposal | null;
  /** Starts an action on a node; false while another runs or a proposal waits. */
  start: (nodeId: string) => boolean;
  end: () => void;
  /** Leaves a proposal for review, unless it changes nothing. */
  stage: (proposal: Proposal) => void;
  dropPending: () => void;
}

/** The AI work of the book `projectId`; what an action calls on it reaches that book whatever the tab shows by then. */
export function useAiWork(ai: DraftAiAccess, projectId: string): AiWork {
  const { workingNodeId, pendingProposal } = useBookAiWork(projectId);
  const lockedId = workingNodeId ?? pendingProposal?.nodeId ?? null;

  useEffect(() => {
    ai.lock(lockedId);
  }, [ai, lockedId]);

  return {
    workingNodeId,
    pendingProposal,
    pending: () => bookAiWork(projectId).pendingProposal,
    start: (nodeId) => {
      const now = bookAiWork(projectId);
      if (now.workingNodeId !== null || now.pendingProposal !== null) return false;
      changeBookAiWork(projectId, { workingNodeId: nodeId });
      ai.lock(nodeId);
      return true;
    },
    end: () => changeBookAiWork(projectId, { workingNodeId: null }),
    stage: (proposal) => {
      if (!changesText(proposal)) {
        notify.info("The AI returned identical text — nothing to change.");
        return;
      }
      changeBookAiWork(projectId, { pendingProposal: proposal });
    },
    dropPending: () => changeBookAiWork(projectId, { pendingProposal: null }),
  };
}
