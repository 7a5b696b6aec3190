// The AI actions that write prose into the open node: the streamed draft (written at once, after a
// snapshot of the text it replaces), and Polish/Expand/Shorten and the selection edits (left as a
// proposal for review). Each is tied to the node it started on.
import { reportFailure } from "../../../components/call-or-report";
import { buildStoryContext, getModelProfile, runChat, runChatStream } from "../../../ai";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { findMatchedScene } from "../../../lib/outline/matched-scene";
import { storedActs } from "../../../lib/outline/outline";
import { bannedNotice, cleanAiText, dashNotice, type CleanedAiText, type PlaceholderItem } from "./ai-cleanup";
import type { AiWork } from "./ai-work";
import type { DraftAiAccess } from "./draft-ai-access";
import type { EditorSelection } from "./draft-core";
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
import { insertAfter, replaceRange } from "./proposal";

/** What an AI action needs of the tab and the AI provider. */
export interface AiActionContext {
  ai: DraftAiAccess;
  work: AiWork;
  /** The editor's selection as last drawn. */
  selection: () => EditorSelection | null;
  setLastContext: (record: AiContextRecord) => void;
  /** Offers the placeholders an AI text left to be named. */
  openQueue: (nodeId: string, projectId: string, items: PlaceholderItem[]) => void;
  /** Closes the custom selection edit once its proposal stands. */
  closeCustom: () => void;
}

/** The clean-up of an AI text with its notices. */
export function cleanAndNotify(raw: string, label: string, style: unknown): CleanedAiText {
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
    reportFailure(error, { failure: "Failed to load world context", quiet: true });
    return null;
  }
}

/** The selection when it still stands in the text as it was taken. */
export function validSelection(selection: EditorSelection | null, text: string): EditorSelection | null {
  if (!selection || selection.end <= selection.start) return null;
  return text.slice(selection.start, selection.end) === selection.text ? selection : null;
}

export const DRAFT_GONE = "The chapter was deleted while the AI was drafting it, so the draft was dropped.";
export const UNAPPLIED_DRAFT_LABEL = "AI draft (not applied)";
export const draftNotAppliedText = (title: string, kept: boolean) =>
  `“${title}” changed while the AI was drafting, so the draft was not put in.` +
  (kept ? ` It is in the chapter's History as “${UNAPPLIED_DRAFT_LABEL}”.` : "");

/** A draft that came for a text the chapter no longer holds: kept as a snapshot, never written over the chapter. */
async function keepUnappliedDraft(ai: DraftAiAccess, nodeId: string, draft: string, title: string): Promise<void> {
  let kept = true;
  try {
    await ai.snapshot(nodeId, draft, UNAPPLIED_DRAFT_LABEL);
  } catch (error) {
    reportFailure(error, { failure: "Failed to keep the unapplied draft", quiet: true });
    kept = false;
  }
  notify.warning(draftNotAppliedText(title.trim() === "" ? "The chapter" : title, kept), { duration: 10000 });
}

export async function aiDraft(ctx: AiActionContext): Promise<void> {
  const { ai, work } = ctx;
  const { nodeId, node, text, nodes, projectId, project } = ai.peek();
  if (!nodeId || !node || !work.start(nodeId)) return;
  let shown = false;
  try {
    const profile = await getModelProfile();
    // The text the draft replaces stays within reach.
    if (text.trim() !== "") await ai.snapshot(nodeId, text, "before draft");
    const [world, storyContext] = await Promise.all([
      loadWorldContext(projectId, text),
      Promise.resolve(project ? buildStoryContext(project) : ""),
    ]);
    if (world) ctx.setLastContext(world.record);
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
    const cleaned = cleanAndNotify(answer, "draft", project?.style);
    // The draft replaces only the text it was asked on: a chapter changed meanwhile (a consistency
    // fix while the writer was away) keeps its text, and the draft waits in its history instead.
    const now = await ai.storedText(nodeId);
    if (now !== text) {
      if (shown) ai.showText(nodeId, null);
      if (now === null) notify.error(DRAFT_GONE);
      else await keepUnappliedDraft(ai, nodeId, cleaned.text, node.title);
      return;
    }
    await ai.write(nodeId, cleaned.text);
    await ai.relist();
    ctx.openQueue(nodeId, projectId, cleaned.placeholders);
  } catch (error) {
    reportFailure(error, { failure: "AI draft failed", notice: "AI draft generation failed" });
    if (shown) ai.showText(nodeId, null);
  } finally {
    work.end();
  }
}

export async function aiRefine(ctx: AiActionContext, action: RefineAction): Promise<void> {
  const { ai, work } = ctx;
  const { nodeId, text, project } = ai.peek();
  if (!nodeId || text.trim() === "" || !work.start(nodeId)) return;
  try {
    const answer = await runChatStream(refineMessages(action, text), () => undefined, { temperature: 0.7, maxTokens: 8192 });
    const cleaned = cleanAndNotify(answer.trim(), action, project?.style);
    work.stage({
      nodeId,
      action,
      original: text,
      proposed: cleaned.text,
      displayLabel: REFINE_ACTIONS[action].label,
      ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
    });
  } catch (error) {
    reportFailure(error, { failure: "AI refine failed", notice: "AI refinement failed" });
  } finally {
    work.end();
  }
}

export async function aiSelectionEdit(ctx: AiActionContext, kind: SelectionKind, instruction = ""): Promise<void> {
  const { ai, work } = ctx;
  const { nodeId, text, project } = ai.peek();
  const selected = validSelection(ctx.selection(), text);
  if (!nodeId || !selected || !work.start(nodeId)) return;
  try {
    const answer = await runChat(selectionMessages(kind, selected.text, instruction), { temperature: 0.7, maxTokens: 4096 });
    const cleaned = cleanAndNotify(withoutEchoedQuotes(answer.trim(), selected.text), `surgery-${kind}`, project?.style);
    const insert = kind === "insert";
    work.stage({
      nodeId,
      action: `surgery-${kind}`,
      original: text,
      proposed: insert ? insertAfter(text, selected.end, cleaned.text) : replaceRange(text, selected, cleaned.text),
      displayLabel: selectionLabel(kind, instruction),
      affectedRange: insert ? { start: selected.end, end: selected.end } : { start: selected.start, end: selected.end },
      ...(insert ? { isInsertOnly: true } : {}),
      ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
    });
    ctx.closeCustom();
  } catch (error) {
    reportFailure(error, { failure: "Scene surgery failed" });
  } finally {
    work.end();
  }
}
