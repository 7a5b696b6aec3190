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

/**
 * Where a proposal stands against its node's text now: still the text it was asked on, another
 * text (a consistency fix, a restored snapshot), or no node at all (deleted).
 */
export type ProposalBase = "current" | "changed" | "gone";

export function proposalBase(proposal: Pick<Proposal, "original">, now: string | null): ProposalBase {
  if (now === null) return "gone";
  return now === proposal.original ? "current" : "changed";
}

/** Why a proposal can no longer be applied; `title` is its node's title when the node is there. */
export function staleProposalText(base: Exclude<ProposalBase, "current">, title: string | null): string {
  if (base === "gone") return "The chapter this edit was asked for has been deleted, so the edit can no longer be applied.";
  const named = title && title.trim() !== "" ? `“${title}”` : "This chapter";
  return `${named} has changed since this edit was asked for, so it can no longer be applied. Reject it, then ask again on the text as it is now.`;
}

export interface AcceptDeps {
  /** The node's text as stored now (or waiting to be saved); null when the node is gone. Rejects when it cannot be read. */
  storedText: (nodeId: string) => Promise<string | null>;
  /** Stores a snapshot; rejects on failure. */
  snapshot: (nodeId: string, content: string, label: string) => Promise<void>;
  /** Puts the text into the node and saves it; false when the save failed. */
  write: (nodeId: string, text: string) => Promise<boolean>;
}

/**
 * - `applied`: the snapshot and the new text are stored; the proposal is done.
 * - `changed` / `gone`: the node's text is no longer the one the proposal was made on, or the node
 *   is gone; nothing is written and the proposal stays for the review to say so.
 * - `unread`: the node's text could not be read; nothing is written and the proposal stays.
 * - `snapshot-failed`: nothing changed and the proposal stays for another try.
 * - `failed`: the snapshot is stored but the new text could not be saved; the proposal is done.
 */
export type AcceptOutcome = "applied" | "changed" | "gone" | "unread" | "snapshot-failed" | "failed";

/**
 * Accepting: a proposal writes only over the text it was made on, and the text as stored then is
 * kept as a snapshot first; without that snapshot nothing is applied.
 */
export async function acceptProposal(proposal: Proposal, deps: AcceptDeps): Promise<AcceptOutcome> {
  let now: string | null;
  try {
    now = await deps.storedText(proposal.nodeId);
  } catch (error) {
    reportFailure(error, { failure: "Failed to read the chapter before applying", quiet: true });
    return "unread";
  }
  if (now === null) return "gone";
  if (now !== proposal.original) return "changed";
  try {
    await deps.snapshot(proposal.nodeId, now, `before ${proposal.action}`);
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
