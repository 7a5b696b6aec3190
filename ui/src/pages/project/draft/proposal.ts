// A revision the model proposes: how it is built from the answer, what the review dialog shows of it
// (a word-level difference, with context around a changed range), and accepting it. Every proposal
// belongs to the node it was started on; accepting writes there, after a snapshot of the old text.
import { diffWordsWithSpace } from "diff";
import { reportFailure } from "../../../components/call-or-report";
import { countWords } from "../../../lib/word-count";
import type { PlaceholderItem } from "./ai-cleanup";

export interface Proposal {
  /** The node the action started on; the proposal is written there and nowhere else. */
  nodeId: string;
  action: string;
  original: string;
  proposed: string;
  displayLabel: string;
  affectedRange?: { start: number; end: number };
  isInsertOnly?: boolean;
  queuedPlaceholders?: PlaceholderItem[];
}

/** The whole text with `answer` in place of the range (or the whole text when no range). */
export function replaceRange(original: string, range: { start: number; end: number } | null, answer: string): string {
  if (!range) return answer;
  return original.slice(0, range.start) + answer + original.slice(range.end);
}

/** The whole text with `answer` as a new paragraph after `at`. */
export function insertAfter(original: string, at: number, answer: string): string {
  return `${original.slice(0, at)}\n\n${answer}${original.slice(at)}`;
}

/** Whether a proposal changes anything: one that does not is never shown. */
export const changesText = (proposal: Pick<Proposal, "original" | "proposed">): boolean => proposal.proposed !== proposal.original;

/** "(word count: +3)" style difference, "+" for 0 and more. */
export function wordDelta(proposal: Pick<Proposal, "original" | "proposed">): string {
  const delta = countWords(proposal.proposed) - countWords(proposal.original);
  return delta >= 0 ? `+${delta}` : String(delta);
}

export interface DiffPiece {
  kind: "same" | "added" | "removed";
  text: string;
}

export function wordDiff(before: string, after: string): DiffPiece[] {
  return diffWordsWithSpace(before, after).map((part) => ({
    kind: part.added ? "added" : part.removed ? "removed" : "same",
    text: part.value,
  }));
}

export const CONTEXT_CHARS = 240;

export type ReviewBody =
  | { kind: "insert"; before: string; beforeCut: boolean; inserted: string }
  | { kind: "range"; before: string; beforeCut: boolean; pieces: DiffPiece[]; after: string; afterCut: boolean }
  | { kind: "whole"; pieces: DiffPiece[] };

const contextBefore = (text: string, at: number) => ({
  before: text.slice(Math.max(0, at - CONTEXT_CHARS), at),
  beforeCut: at > CONTEXT_CHARS,
});

/** The text an insertion adds: the proposal without what the original had before and after. */
export function insertedText(proposal: Proposal): string {
  const at = proposal.affectedRange?.start ?? 0;
  const tail = proposal.original.length - at;
  return proposal.proposed.slice(at, proposal.proposed.length - tail);
}

/** What the review dialog shows. */
export function reviewBody(proposal: Proposal): ReviewBody {
  const range = proposal.affectedRange;
  if (proposal.isInsertOnly && range) {
    return { kind: "insert", ...contextBefore(proposal.original, range.start), inserted: insertedText(proposal) };
  }
  if (range) {
    const rest = proposal.original.length - range.end;
    const oldPart = proposal.original.slice(range.start, range.end);
    const newPart = proposal.proposed.slice(range.start, proposal.proposed.length - rest);
    return {
      kind: "range",
      ...contextBefore(proposal.original, range.start),
      pieces: wordDiff(oldPart, newPart),
      after: proposal.original.slice(range.end, range.end + CONTEXT_CHARS),
      afterCut: rest > CONTEXT_CHARS,
    };
  }
  return { kind: "whole", pieces: wordDiff(proposal.original, proposal.proposed) };
}

/** The new text a report of the proposal carries. */
export function reportedText(proposal: Proposal): string {
  const body = reviewBody(proposal);
  if (body.kind === "insert") return body.inserted;
  return body.pieces
    .filter((p) => p.kind === "added")
    .map((p) => p.text.trim())
    .join(" […] ");
}

export const SNAPSHOT_FAILED = "Couldn't save a snapshot — change not applied";
export const APPLY_FAILED = "Couldn't apply the change";

export interface AcceptDeps {
  /** The node's newest text (the editor's when open). */
  currentText: (nodeId: string) => string | null;
  /** Stores a snapshot; rejects on failure. */
  snapshot: (nodeId: string, content: string, label: string) => Promise<void>;
  /** Puts the text into the node and saves it; false when the save failed. */
  write: (nodeId: string, text: string) => Promise<boolean>;
}

/**
 * - `applied`: the snapshot and the new text are stored; the proposal is done.
 * - `snapshot-failed`: nothing changed and the proposal stays for another try.
 * - `gone`: the node no longer exists; the proposal is dropped.
 * - `failed`: the snapshot is stored but the new text could not be saved; the proposal is done.
 */
export type AcceptOutcome = "applied" | "snapshot-failed" | "gone" | "failed";

/** Accepting: the old text is kept as a snapshot first; without it nothing is applied. */
export async function acceptProposal(proposal: Proposal, deps: AcceptDeps): Promise<AcceptOutcome> {
  if (deps.currentText(proposal.nodeId) === null) return "gone";
  try {
    await deps.snapshot(proposal.nodeId, proposal.original, `before ${proposal.action}`);
  } catch (error) {
    reportFailure(error, { failure: "Failed to create pre-edit snapshot", quiet: true });
    return "snapshot-failed";
  }
  try {
    return (await deps.write(proposal.nodeId, proposal.proposed)) ? "applied" : "failed";
  } catch (error) {
    reportFailure(error, { failure: "Failed to accept proposal", quiet: true });
    return "failed";
  }
}
