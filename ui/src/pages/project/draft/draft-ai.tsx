// The Draft tab's AI actions and their state: the streamed draft, the whole-text revisions and the
// selection edits, the proposal waiting for review, the walk-on characters to name, Scene Surgery,
// the writing coach and the last draft's context, composed from their parts (ai-work.ts,
// ai-text-actions.ts, use-scene-surgery.ts, use-coach.ts, ai-placeholders.ts). Every action is tied
// to the node it started on: its streamed text, proposal and placeholders reach that node alone,
// whatever is open meanwhile, and that node's editor takes no typing until the action is done or
// its proposal is decided. The action, its proposal and the walk-ons to name belong to the book
// (book-ai-work.ts): they outlive the tab and show again in the book's Draft tab.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { reportAiResponse } from "../../../lib/problem-reports";
import { createFromPlaceholder, type PlaceholderQueue } from "./ai-placeholders";
import { bookAccess, bookAiWork, changeBookAiWork, showDraftOf, useBookAiWork } from "./book-ai-work";
import { aiDraft, aiRefine, aiSelectionEdit, type AiActionContext } from "./ai-text-actions";
import { useAiWork } from "./ai-work";
import { useDraft } from "./draft-provider";
import type { AiContextRecord, RefineAction, SelectionKind } from "./draft-prompts";
import { acceptProposal, APPLY_FAILED, proposalBase, reportedText, SNAPSHOT_FAILED, staleProposalText, type Proposal, type ProposalBase } from "./proposal";
import { forwardCalls } from "./stable-calls";
import { useCoach, type CoachState } from "./use-coach";
import { useSceneSurgery, type SurgeryState } from "./use-scene-surgery";

export type { CoachState, PlaceholderQueue, SurgeryState };

export interface DraftAiOps {
  handleAiDraft: () => Promise<void>;
  handleAiRefine: (action: RefineAction) => Promise<void>;
  handleSceneSurgery: (kind: SelectionKind, instruction?: string) => Promise<void>;
  acceptPendingProposal: () => Promise<void>;
  rejectPendingProposal: () => void;
  reportPendingProposal: () => void;
  createFromPlaceholder: (role: string, name: string) => Promise<boolean>;
  closePlaceholderQueue: () => void;
  toggleSurgeryMode: () => void;
  applySurgerySuggestion: (index: number) => Promise<void>;
  handleStuckHelper: (problemId: string) => Promise<void>;
  closeCoach: () => void;
  setCustomOpen: (open: boolean) => void;
  setCustomText: (text: string) => void;
  setRevisionOpen: (open: boolean) => void;
}

export interface DraftAiState {
  /** The node an AI draft or revision works on, or none. */
  workingNodeId: string | null;
  aiWorking: boolean;
  /** An accept is being stored. */
  accepting: boolean;
  pendingProposal: Proposal | null;
  /**
   * Whether the pending proposal can still be applied: its node's text is still the one it was made
   * on ("current"), or it changed or went meanwhile.
   */
  proposalBase: ProposalBase;
  /** The title of the node the pending proposal belongs to, while it is there. */
  proposalTitle: string | null;
  placeholderQueue: PlaceholderQueue | null;
  lastContext: AiContextRecord | null;
  surgery: SurgeryState;
  coach: CoachState;
  customOpen: boolean;
  customText: string;
  revisionOpen: boolean;
  ops: DraftAiOps;
}


const DraftAiContext = createContext<DraftAiState | null>(null);

export function useDraftAi(): DraftAiState {
  const state = useContext(DraftAiContext);
  if (!state) throw new Error("useDraftAi must be used within a DraftAiProvider");
  return state;
}

export function DraftAiProvider({ children }: { children: ReactNode }) {
  const { actions, selection, selectedId, projectId, loaded, nodes } = useDraft();
  const ai = actions.ai;
  const work = useAiWork(ai, projectId);
  const { placeholderQueue } = useBookAiWork(projectId);
  const [accepting, setAccepting] = useState(false);
  const [lastContext, setLastContext] = useState<AiContextRecord | null>(null);
  const [customOpen, setCustomOpen] = useState(false);
  const [customText, setCustomText] = useState("");
  const [revisionOpen, setRevisionOpen] = useState(false);
  const selectionRef = useRef(selection);
  useEffect(() => {
    selectionRef.current = selection;
  });

  // What the last draft was told belongs to its book.
  useEffect(() => {
    setLastContext(null);
  }, [projectId]);

  // An action runs on through the tab that shows its book by then; a tab shows its book once the
  // book's nodes are there to take the action's text.
  useEffect(() => (loaded ? showDraftOf(projectId, ai) : undefined), [projectId, ai, loaded]);
  const bookAi = useMemo(() => bookAccess(projectId, ai), [projectId, ai]);

  const ctx: AiActionContext = {
    ai: bookAi,
    work,
    selection: () => selectionRef.current,
    setLastContext,
    openQueue: (nodeId, forProject, items) => {
      if (items.length > 0) changeBookAiWork(forProject, { placeholderQueue: { nodeId, projectId: forProject, items, named: {} } });
    },
    closeCustom: () => {
      setCustomOpen(false);
      setCustomText("");
    },
  };
  const surgery = useSceneSurgery(ctx, selectedId, () => void aiRefine(ctx, "polish"));
  const coach = useCoach(ai);

  const acceptPendingProposal = async () => {
    const proposal = work.pending();
    if (!proposal || accepting) return;
    setAccepting(true);
    try {
      const outcome = await acceptProposal(proposal, { storedText: ai.storedText, snapshot: ai.snapshot, write: ai.write });
      if (outcome === "snapshot-failed" || outcome === "unread") {
        notify.error(outcome === "snapshot-failed" ? SNAPSHOT_FAILED : APPLY_FAILED);
        return;
      }
      if (outcome === "changed" || outcome === "gone") {
        // The tab's copy was behind the stored text: read the list again, so the review shows why.
        notify.error(staleProposalText(outcome, ai.peek().nodes.find((n) => n.id === proposal.nodeId)?.title ?? null));
        await ai.relist();
        return;
      }
      work.dropPending();
      if (outcome !== "applied") {
        notify.error(APPLY_FAILED);
        return;
      }
      ai.clearSelection();
      selectionRef.current = null;
      await ai.relist();
      if (surgery.isOn() && proposal.action.startsWith("surgery-apply")) void surgery.runAnalysis();
      ctx.openQueue(proposal.nodeId, ai.peek().projectId, proposal.queuedPlaceholders ?? []);
    } finally {
      setAccepting(false);
    }
  };

  const reportPendingProposal = () => {
    const proposal: Proposal | null = work.pending();
    if (!proposal) return;
    reportAiResponse(proposal.displayLabel, reportedText(proposal)).catch((error: unknown) =>
      console.warn("Failed to report the response:", error),
    );
  };

  const current = {
    handleAiDraft: () => aiDraft(ctx),
    handleAiRefine: (action: RefineAction) => aiRefine(ctx, action),
    handleSceneSurgery: (kind: SelectionKind, instruction?: string) => aiSelectionEdit(ctx, kind, instruction),
    acceptPendingProposal,
    rejectPendingProposal: work.dropPending,
    reportPendingProposal,
    createFromPlaceholder: (role: string, name: string) => createFromPlaceholder(ai, bookAiWork(projectId).placeholderQueue, role, name),
    closePlaceholderQueue: () => changeBookAiWork(projectId, { placeholderQueue: null }),
    toggleSurgeryMode: surgery.toggle,
    applySurgerySuggestion: surgery.apply,
    handleStuckHelper: coach.handleStuckHelper,
    closeCoach: coach.closeCoach,
    setCustomOpen,
    setCustomText,
    setRevisionOpen,
  } satisfies DraftAiOps;
  const currentRef = useRef<DraftAiOps>(current);
  useEffect(() => {
    currentRef.current = current;
  });
  const [ops] = useState(() => forwardCalls(() => currentRef.current));

  // A review or a naming that waited shows once the book's nodes are there to take it.
  const { workingNodeId } = work;
  const pendingProposal = loaded ? work.pendingProposal : null;
  const shownQueue = loaded ? placeholderQueue : null;

  // The review says as it shows, and again after every change of the node list, whether its
  // node's stored text is still the one it was made on.
  const [checked, setChecked] = useState<{ proposal: Proposal; base: ProposalBase } | null>(null);
  useEffect(() => {
    if (!pendingProposal) return;
    let live = true;
    ai.storedText(pendingProposal.nodeId).then(
      (now) => {
        if (live) setChecked({ proposal: pendingProposal, base: proposalBase(pendingProposal, now) });
      },
      (error: unknown) => reportFailure(error, { failure: "Failed to read the chapter under review", quiet: true }),
    );
    return () => {
      live = false;
    };
  }, [ai, pendingProposal, nodes]);
  // Until the stored text is read, the tab's own copy of the node (read as the tab loaded) tells.
  let base: ProposalBase = "current";
  if (pendingProposal) {
    base = checked?.proposal === pendingProposal ? checked.base : proposalBase(pendingProposal, ai.latestText(pendingProposal.nodeId));
  }
  const proposalTitle = pendingProposal ? (nodes.find((n) => n.id === pendingProposal.nodeId)?.title ?? null) : null;
  const value = useMemo<DraftAiState>(
    () => ({
      workingNodeId,
      aiWorking: workingNodeId !== null,
      accepting,
      pendingProposal,
      proposalBase: base,
      proposalTitle,
      placeholderQueue: shownQueue,
      lastContext,
      surgery: surgery.surgery,
      coach: coach.coach,
      customOpen,
      customText,
      revisionOpen,
      ops,
    }),
    [workingNodeId, accepting, pendingProposal, base, proposalTitle, shownQueue, lastContext, surgery.surgery, coach.coach, customOpen, customText, revisionOpen, ops],
  );
  return <DraftAiContext.Provider value={value}>{children}</DraftAiContext.Provider>;
}
