// The one AI action at a time and the proposal it leaves for review. The node an action works on,
// or whose proposal waits, is locked: its editor takes no typing until the action is done or the
// proposal is decided.
import { useEffect, useRef, useState, type MutableRefObject } from "react";
import { notify } from "../../../components/notifications";
import type { DraftAiAccess } from "./draft-ai-access";
import { changesText, type Proposal } from "./proposal";

export interface AiWork {
  workingNodeId: string | null;
  pendingProposal: Proposal | null;
  pendingRef: MutableRefObject<Proposal | null>;
  /** Starts an action on a node; false while another runs or a proposal waits. */
  start: (nodeId: string) => boolean;
  end: () => void;
  /** Leaves a proposal for review, unless it changes nothing. */
  stage: (proposal: Proposal) => void;
  dropPending: () => void;
}

export function useAiWork(ai: DraftAiAccess): AiWork {
  const [workingNodeId, setWorkingNodeId] = useState<string | null>(null);
  const [pendingProposal, setPendingProposal] = useState<Proposal | null>(null);
  const working = useRef<string | null>(null);
  const pendingRef = useRef<Proposal | null>(null);

  useEffect(() => {
    ai.lock(workingNodeId ?? pendingProposal?.nodeId ?? null);
  }, [ai, workingNodeId, pendingProposal]);

  return {
    workingNodeId,
    pendingProposal,
    pendingRef,
    start: (nodeId) => {
      if (working.current !== null || pendingRef.current !== null) return false;
      working.current = nodeId;
      setWorkingNodeId(nodeId);
      ai.lock(nodeId);
      return true;
    },
    end: () => {
      working.current = null;
      setWorkingNodeId(null);
    },
    stage: (proposal) => {
      if (!changesText(proposal)) {
        notify.info("The AI returned identical text — nothing to change.");
        return;
      }
      pendingRef.current = proposal;
      setPendingProposal(proposal);
    },
    dropPending: () => {
      pendingRef.current = null;
      setPendingProposal(null);
    },
  };
}
