// The one AI action at a time of a book and the proposal it leaves for review, kept per book
// (book-ai-work.ts) so that an answer that comes while the writer is elsewhere waits for the book's
// Draft tab. The node an action works on, or whose proposal waits, is locked: its editor takes no
// typing until the action is done or the proposal is decided, in the tab built again too.
import { useEffect } from "react";
import { notify } from "../../../components/notifications";
import { bookAiWork, changeBookAiWork, useBookAiWork } from "./book-ai-work";
import type { DraftAiAccess } from "./draft-ai-access";
import { changesText, type Proposal } from "./proposal";

const named = (title: string | null) => (title && title.trim() !== "" ? `“${title}”` : "another chapter");

/** Why a second AI action does not start while one runs. */
export const stillWorkingText = (title: string | null) => `The AI is still working on ${named(title)}. Wait for it to finish, then try again.`;
/** Why a second AI action does not start while a proposal waits for review. */
export const reviewWaitingText = (title: string | null) =>
  `An AI edit of ${named(title)} is waiting for your review. Accept or reject it first.`;

export interface AiWork {
  workingNodeId: string | null;
  pendingProposal: Proposal | null;
  /** The book's pending proposal, read at call time. */
  pending: () => Proposal | null;
  /** Starts an action on a node; false, saying why, while another runs or a proposal waits. */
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
      const busyWith = now.workingNodeId ?? now.pendingProposal?.nodeId ?? null;
      if (busyWith !== null) {
        const title = ai.peek().nodes.find((n) => n.id === busyWith)?.title ?? null;
        notify.info(now.workingNodeId !== null ? stillWorkingText(title) : reviewWaitingText(title));
        return false;
      }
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
