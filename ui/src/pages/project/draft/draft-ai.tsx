// The Draft tab's AI actions and their state: the streamed draft, the whole-text revisions and the
// selection edits, the proposal waiting for review, the walk-on characters to name, Scene Surgery,
// the writing coach and the last draft's context. Every action is tied to the node it started on:
// its streamed text, proposal and placeholders reach that node alone, whatever is open meanwhile,
// and that node's editor takes no typing until the action is done or its proposal is decided.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  buildStoryContext,
  getModelProfile,
  getProviderConfig,
  noAnswerNotice,
  parseModelJson,
  runChat,
  runChatStream,
} from "../../../ai";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { emptyCharacterProfile } from "../../../lib/character-template";
import { findMatchedScene } from "../../../lib/outline/matched-scene";
import { storedActs } from "../../../lib/outline/outline";
import { reportAiResponse } from "../../../lib/problem-reports";
import { bannedNotice, cleanAiText, dashNotice, replacePlaceholder, type CleanedAiText, type PlaceholderItem } from "./ai-cleanup";
import { useDraft, type DraftAiAccess, type EditorSelection } from "./draft-provider";
import {
  buildWorldContext,
  draftMessages,
  outlineSummary,
  previousContent,
  REFINE_ACTIONS,
  refineMessages,
  sceneDetails,
  selectionLabel,
  selectionMessages,
  withoutEchoedQuotes,
  type AiContextRecord,
  type RefineAction,
  type SelectionKind,
} from "./draft-prompts";
import { acceptProposal, APPLY_FAILED, changesText, insertAfter, replaceRange, reportedText, SNAPSHOT_FAILED, type Proposal } from "./proposal";
import { coachMessages } from "./revision-helper";
import {
  analysisMessages,
  applyMessages,
  sceneMetrics,
  suggestionsOf,
  SURGERY_SCHEMA,
  type SceneMetrics,
  type SurgerySuggestion,
} from "./scene-surgery";

export interface PlaceholderQueue {
  nodeId: string;
  projectId: string;
  items: PlaceholderItem[];
}

export interface SurgeryState {
  mode: boolean;
  analyzing: boolean;
  applyingIndex: number | null;
  notice: string | null;
  metrics: SceneMetrics | null;
  suggestions: SurgerySuggestion[];
}

export interface CoachState {
  open: boolean;
  loading: boolean;
  text: string;
}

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
  placeholderQueue: PlaceholderQueue | null;
  lastContext: AiContextRecord | null;
  surgery: SurgeryState;
  coach: CoachState;
  customOpen: boolean;
  customText: string;
  revisionOpen: boolean;
  ops: DraftAiOps;
}

const SURGERY_OFF: SurgeryState = { mode: false, analyzing: false, applyingIndex: null, notice: null, metrics: null, suggestions: [] };
const COACH_CLOSED: CoachState = { open: false, loading: false, text: "" };

const DraftAiContext = createContext<DraftAiState | null>(null);

export function useDraftAi(): DraftAiState {
  const state = useContext(DraftAiContext);
  if (!state) throw new Error("useDraftAi must be used within a DraftAiProvider");
  return state;
}

/** The clean-up of an AI text with its notices. */
function cleanAndNotify(raw: string, label: string, style: unknown): CleanedAiText {
  const cleaned = cleanAiText(raw, style);
  const dashes = dashNotice(cleaned.dashes, cleaned.nonBreakingHyphens, label);
  if (dashes) notify.info(dashes, { duration: 4000 });
  const banned = bannedNotice(cleaned.banned);
  if (banned) notify.warning(banned, { duration: 8000 });
  return cleaned;
}

/** The world context of a book and its record; null when one of the main lists cannot be read. */
async function loadWorldContext(projectId: string, text: string): Promise<{ text: string; record: AiContextRecord } | null> {
  try {
    const [characters, worldItems, consistencyItems, compass, relationships] = await Promise.all([
      callCommand("list_characters", { projectId }),
      callCommand("list_worldbuilding_items", { projectId }),
      callCommand("list_consistency_items", { projectId }),
      callCommand("get_story_compass", { projectId }).catch(() => null),
      callCommand("list_relationships", { projectId }).catch(() => []),
    ]);
    return buildWorldContext({ characters, worldItems, consistencyItems, compass, relationships, text, now: Date.now() });
  } catch (error) {
    console.error("Failed to load world context:", error);
    return null;
  }
}

/** The selection when it still stands in the text as it was taken. */
function validSelection(selection: EditorSelection | null, text: string): EditorSelection | null {
  if (!selection || selection.end <= selection.start) return null;
  return text.slice(selection.start, selection.end) === selection.text ? selection : null;
}

export function DraftAiProvider({ children }: { children: ReactNode }) {
  const { actions, selection, selectedId, projectId } = useDraft();
  const ai: DraftAiAccess = actions.ai;
  const [workingNodeId, setWorkingNodeId] = useState<string | null>(null);
  const [accepting, setAccepting] = useState(false);
  const [pendingProposal, setPendingProposal] = useState<Proposal | null>(null);
  const [placeholderQueue, setPlaceholderQueue] = useState<PlaceholderQueue | null>(null);
  const [lastContext, setLastContext] = useState<AiContextRecord | null>(null);
  const [surgery, setSurgery] = useState<SurgeryState>(SURGERY_OFF);
  const [coach, setCoach] = useState<CoachState>(COACH_CLOSED);
  const [customOpen, setCustomOpen] = useState(false);
  const [customText, setCustomText] = useState("");
  const [revisionOpen, setRevisionOpen] = useState(false);

  const working = useRef<string | null>(null);
  const pendingRef = useRef<Proposal | null>(null);
  const selectionRef = useRef(selection);
  const surgeryRef = useRef(surgery);
  /** Bumped when Scene Surgery closes or the open node changes: late answers are dropped. */
  const surgeryRun = useRef(0);
  useEffect(() => {
    selectionRef.current = selection;
    surgeryRef.current = surgery;
  });

  // The editor of the node an action works on, or whose proposal waits, takes no typing.
  useEffect(() => {
    ai.lock(workingNodeId ?? pendingProposal?.nodeId ?? null);
  }, [ai, workingNodeId, pendingProposal]);

  // What the last draft was told belongs to its book.
  useEffect(() => {
    setLastContext(null);
  }, [projectId]);

  // Scene Surgery's suggestions are about the node they were made for.
  useEffect(() => {
    surgeryRun.current += 1;
    setSurgery(SURGERY_OFF);
  }, [selectedId]);

  const startWork = (nodeId: string): boolean => {
    if (working.current !== null || pendingRef.current !== null) return false;
    working.current = nodeId;
    setWorkingNodeId(nodeId);
    ai.lock(nodeId);
    return true;
  };
  const endWork = () => {
    working.current = null;
    setWorkingNodeId(null);
  };

  const stage = (proposal: Proposal) => {
    if (!changesText(proposal)) {
      notify.info("The AI returned identical text — nothing to change.");
      return;
    }
    pendingRef.current = proposal;
    setPendingProposal(proposal);
  };

  const openQueue = (nodeId: string, projectId: string, items: PlaceholderItem[]) => {
    if (items.length > 0) setPlaceholderQueue({ nodeId, projectId, items });
  };

  const handleAiDraft = async () => {
    const { nodeId, node, text, nodes, projectId, project } = ai.peek();
    if (!nodeId || !node || !startWork(nodeId)) return;
    let shown = false;
    try {
      const profile = await getModelProfile();
      // The text the draft replaces stays within reach.
      if (text.trim() !== "") await ai.snapshot(nodeId, text, "before draft");
      const [world, storyContext] = await Promise.all([
        loadWorldContext(projectId, text),
        Promise.resolve(project ? buildStoryContext(project) : ""),
      ]);
      if (world) setLastContext(world.record);
      const messages = draftMessages({
        storyContext,
        worldContext: world?.text ?? "",
        outlineSummary: outlineSummary(storedActs(project?.outline)),
        sceneDetails: sceneDetails(findMatchedScene(project?.outline, node, nodes)),
        previousContent: previousContent(nodes, nodeId, profile.contextChapterCount || 2),
        nodeType: node.nodeType,
        title: node.title,
        profile,
      });
      const answer = await runChatStream(
        messages,
        (soFar) => {
          shown = true;
          ai.showText(nodeId, soFar);
        },
        { temperature: 0.9 },
      );
      // A node deleted meanwhile has nowhere to take the draft.
      if (ai.latestText(nodeId) === null) return;
      const cleaned = cleanAndNotify(answer, "draft", project?.style);
      await ai.write(nodeId, cleaned.text);
      await ai.relist();
      openQueue(nodeId, projectId, cleaned.placeholders);
    } catch (error) {
      console.error("AI draft failed:", error);
      notify.error("AI draft generation failed");
      if (shown) ai.showText(nodeId, null);
    } finally {
      endWork();
    }
  };

  const handleAiRefine = async (action: RefineAction) => {
    const { nodeId, text, project } = ai.peek();
    if (!nodeId || text.trim() === "" || !startWork(nodeId)) return;
    try {
      const answer = await runChatStream(refineMessages(action, text), () => undefined, { temperature: 0.7, maxTokens: 8192 });
      const cleaned = cleanAndNotify(answer.trim(), action, project?.style);
      stage({
        nodeId,
        action,
        original: text,
        proposed: cleaned.text,
        displayLabel: REFINE_ACTIONS[action].label,
        ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
      });
    } catch (error) {
      console.error("AI refine failed:", error);
      notify.error("AI refinement failed");
    } finally {
      endWork();
    }
  };

  const handleSceneSurgery = async (kind: SelectionKind, instruction = "") => {
    const { nodeId, text, project } = ai.peek();
    const selected = validSelection(selectionRef.current, text);
    if (!nodeId || !selected || !startWork(nodeId)) return;
    try {
      const answer = await runChat(selectionMessages(kind, selected.text, instruction), { temperature: 0.7, maxTokens: 4096 });
      const cleaned = cleanAndNotify(withoutEchoedQuotes(answer.trim(), selected.text), `surgery-${kind}`, project?.style);
      const insert = kind === "insert";
      stage({
        nodeId,
        action: `surgery-${kind}`,
        original: text,
        proposed: insert ? insertAfter(text, selected.end, cleaned.text) : replaceRange(text, selected, cleaned.text),
        displayLabel: selectionLabel(kind, instruction),
        affectedRange: insert ? { start: selected.end, end: selected.end } : { start: selected.start, end: selected.end },
        ...(insert ? { isInsertOnly: true } : {}),
        ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
      });
      setCustomOpen(false);
      setCustomText("");
    } catch (error) {
      console.error("Scene surgery failed:", error);
      notify.error("Scene surgery failed");
    } finally {
      endWork();
    }
  };

  const dropPending = () => {
    pendingRef.current = null;
    setPendingProposal(null);
  };

  const acceptPendingProposal = async () => {
    const proposal = pendingRef.current;
    if (!proposal || accepting) return;
    setAccepting(true);
    try {
      const outcome = await acceptProposal(proposal, { currentText: ai.latestText, snapshot: ai.snapshot, write: ai.write });
      if (outcome === "snapshot-failed") {
        notify.error(SNAPSHOT_FAILED);
        return;
      }
      dropPending();
      if (outcome !== "applied") {
        notify.error(APPLY_FAILED);
        return;
      }
      ai.clearSelection();
      selectionRef.current = null;
      await ai.relist();
      if (surgeryRef.current.mode && proposal.action.startsWith("surgery-apply")) void runSurgeryAnalysis();
      const { projectId } = ai.peek();
      openQueue(proposal.nodeId, projectId, proposal.queuedPlaceholders ?? []);
    } finally {
      setAccepting(false);
    }
  };

  const reportPendingProposal = () => {
    const proposal = pendingRef.current;
    if (!proposal) return;
    reportAiResponse(proposal.displayLabel, reportedText(proposal)).catch((error: unknown) =>
      console.warn("Failed to report the response:", error),
    );
  };

  const applyPlaceholderResolution = async (nodeId: string, role: string, name: string) => {
    const current = ai.latestText(nodeId);
    if (current === null) return;
    const next = replacePlaceholder(current, role, name);
    if (next === current) return;
    if (!(await ai.write(nodeId, next))) {
      console.error("Failed to persist placeholder replacement:", nodeId);
      notify.error("Replacement applied locally but couldn't be saved — try saving manually");
    }
    await ai.relist();
  };

  const createFromPlaceholder = async (role: string, name: string): Promise<boolean> => {
    const queue = placeholderQueue;
    if (!queue) return false;
    const trimmed = name.trim();
    if (trimmed === "") {
      notify.error("Type a name first");
      return false;
    }
    const payload = emptyCharacterProfile();
    payload.coreInfo.fullName = trimmed;
    payload.coreInfo.profession = role;
    try {
      await callCommand("create_character", { input: { projectId: queue.projectId, payload } });
    } catch (error) {
      console.error("Failed to create character from placeholder:", error);
      notify.error("Couldn't create the character — try again");
      return false;
    }
    await applyPlaceholderResolution(queue.nodeId, role, trimmed);
    notify.success(`Created "${trimmed}" — replaces every [NEW_CHARACTER:${role}]`);
    void ai.reloadCharacters();
    return true;
  };

  const runSurgeryAnalysis = async () => {
    const { nodeId, text, project } = ai.peek();
    if (!project || !nodeId || text.trim() === "") {
      notify.info("Nothing to analyze — write some text first");
      return;
    }
    const run = ++surgeryRun.current;
    const current = () => surgeryRun.current === run;
    const selected = validSelection(selectionRef.current, text);
    const target = selected?.text ?? text;
    const metrics = sceneMetrics(target);
    setSurgery((old) => ({ ...old, mode: true, analyzing: true, notice: null, metrics }));
    try {
      const provider = (await getProviderConfig()).id;
      const answer = await runChat(analysisMessages(target, selected !== null, metrics, project.style), {
        temperature: 0.7,
        maxTokens: 1500,
        jsonFormat: true,
        timeoutMs: 600_000,
        jsonSchema: provider === "ollama" ? SURGERY_SCHEMA : null,
      });
      if (!current()) return;
      let suggestions: SurgerySuggestion[] = [];
      try {
        suggestions = suggestionsOf(parseModelJson(answer));
      } catch (error) {
        console.warn("Surgery analyze output wasn't parseable JSON:", error, answer.slice(0, 400));
      }
      if (suggestions.length === 0) {
        if (provider === "lmstudio") {
          surgeryRun.current += 1;
          setSurgery(SURGERY_OFF);
          notify.info("LM Studio didn't return parseable suggestions — staging a Polish proposal for your review instead.");
          void handleAiRefine("polish");
        } else {
          notify.error("Scene Surgery couldn't parse the AI response. Try again.");
          setSurgery((old) => ({ ...old, suggestions: [] }));
        }
        return;
      }
      setSurgery((old) => ({
        ...old,
        suggestions,
        notice:
          provider === "lmstudio"
            ? "LM Studio's JSON output isn't grammar-constrained, so suggestions may occasionally miss a field. Switch to Ollama for the most reliable output."
            : null,
      }));
    } catch (error) {
      console.error("Scene Surgery analyze failed:", error);
      if (current()) {
        notify.error("Scene Surgery analysis failed");
        setSurgery((old) => ({ ...old, suggestions: [] }));
      }
    } finally {
      if (current()) setSurgery((old) => ({ ...old, analyzing: false }));
    }
  };

  const toggleSurgeryMode = () => {
    if (surgeryRef.current.mode) {
      surgeryRun.current += 1;
      setSurgery(SURGERY_OFF);
      return;
    }
    setSurgery({ ...SURGERY_OFF, mode: true });
    void runSurgeryAnalysis();
  };

  const applySurgerySuggestion = async (index: number) => {
    const { nodeId, text, project } = ai.peek();
    const suggestion = surgeryRef.current.suggestions[index];
    if (!project || !nodeId || !suggestion || surgeryRef.current.applyingIndex !== null) return;
    if (!startWork(nodeId)) return;
    setSurgery((old) => ({ ...old, applyingIndex: index }));
    const selected = validSelection(selectionRef.current, text);
    const action = `surgery-apply:${suggestion.category}`;
    try {
      const answer = await runChatStream(applyMessages(selected?.text ?? text, selected !== null, suggestion, project.style), () => undefined, {
        temperature: 0.7,
        maxTokens: 4096,
      });
      const cleaned = cleanAndNotify(answer.trim(), action, project.style);
      stage({
        nodeId,
        action,
        original: text,
        proposed: replaceRange(text, selected, cleaned.text),
        displayLabel: `Scene Surgery — ${suggestion.title}`,
        ...(selected ? { affectedRange: { start: selected.start, end: selected.end } } : {}),
        ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
      });
    } catch (error) {
      console.error("Scene Surgery apply failed:", error);
      notify.error("Couldn't apply that suggestion");
    } finally {
      endWork();
      setSurgery((old) => ({ ...old, applyingIndex: null }));
    }
  };

  const handleStuckHelper = async (problemId: string) => {
    const { node, text, project } = ai.peek();
    if (!node) return;
    setCoach({ open: true, loading: true, text: "" });
    try {
      const messages = coachMessages(problemId, project ? buildStoryContext(project) : "", text, node.nodeType, node.title);
      const answer = await runChat(messages, { temperature: 0.8, maxTokens: 2048 });
      setCoach((old) => ({ ...old, text: answer }));
    } catch (error) {
      console.error("Stuck helper failed:", error);
      notify.error(noAnswerNotice(error) ?? "Stuck helper failed");
      setCoach((old) => ({ ...old, text: "Sorry, the AI assistant couldn't generate suggestions right now. Please try again." }));
    } finally {
      setCoach((old) => ({ ...old, loading: false }));
    }
  };

  const current = {
    handleAiDraft,
    handleAiRefine,
    handleSceneSurgery,
    acceptPendingProposal,
    rejectPendingProposal: dropPending,
    reportPendingProposal,
    createFromPlaceholder,
    closePlaceholderQueue: () => setPlaceholderQueue(null),
    toggleSurgeryMode,
    applySurgerySuggestion,
    handleStuckHelper,
    closeCoach: () => setCoach(COACH_CLOSED),
    setCustomOpen,
    setCustomText,
    setRevisionOpen,
  } satisfies DraftAiOps;
  const currentRef = useRef(current);
  useEffect(() => {
    currentRef.current = current;
  });
  const [ops] = useState<DraftAiOps>(() => {
    const stable = {} as Record<string, unknown>;
    for (const key of Object.keys(current)) {
      stable[key] = (...args: unknown[]) => (currentRef.current as unknown as Record<string, (...a: unknown[]) => unknown>)[key](...args);
    }
    return stable as unknown as DraftAiOps;
  });

  const value = useMemo<DraftAiState>(
    () => ({
      workingNodeId,
      aiWorking: workingNodeId !== null,
      accepting,
      pendingProposal,
      placeholderQueue,
      lastContext,
      surgery,
      coach,
      customOpen,
      customText,
      revisionOpen,
      ops,
    }),
    [workingNodeId, accepting, pendingProposal, placeholderQueue, lastContext, surgery, coach, customOpen, customText, revisionOpen, ops],
  );
  return <DraftAiContext.Provider value={value}>{children}</DraftAiContext.Provider>;
}
