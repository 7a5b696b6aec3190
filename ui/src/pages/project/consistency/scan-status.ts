// The texts and the outcome of a consistency scan. A scan whose model calls all failed is an error,
// never "All clear!", and a scan that could not read some chapters says so and why.
import { noAnswerNotice } from "../../../ai";
import type { Finding } from "./contradictions";

export const LOADING_STATUS = "Loading characters, relationships, and worldbuilding...";
export const CHAPTER_NOT_FOUND = "Chapter not found.";
export const NOTHING_TO_SCAN = "No chapters with content to scan.";
export const SCAN_FAILED_STATUS = "Scan failed. Check console for details.";
export const SCAN_FAILED_NOTICE = "Consistency scan failed";

export const extractingStatus = (position: number, total: number, title: string) =>
  `Extracting entities (${position}/${total}): "${title}"...`;

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

/** What the scan learnt, chapter by chapter. */
export interface ScanTally {
  chapters: number;
  /** Every finding, dismissed ones included. */
  total: number;
  visible: number;
  /** Chapters whose model call failed, and the last such failure's text. */
  failedCalls: number;
  lastError: string | null;
  /** Chapters whose answer held no entity list. */
  unreadable: number;
}

/**
 * How the panel ends: findings to list, a clean pass, a pass that missed chapters (never shown as
 * clean), or an error when no chapter's model call succeeded.
 */
export type ScanOutcome = "findings" | "clear" | "incomplete" | "error";

export function scanOutcome(tally: ScanTally): ScanOutcome {
  if (tally.chapters > 0 && tally.failedCalls === tally.chapters) return "error";
  if (tally.visible > 0) return "findings";
  return tally.failedCalls > 0 || tally.unreadable > 0 ? "incomplete" : "clear";
}

const MAX_ERROR_CHARS = 200;
const shortError = (text: string) => (text.length > MAX_ERROR_CHARS ? `${text.slice(0, MAX_ERROR_CHARS)}…` : text);

/** The status line after a scan. */
export function scanStatus(tally: ScanTally): string {
  if (scanOutcome(tally) === "error") {
    const error = tally.lastError ?? "";
    const noAnswer = noAnswerNotice(error);
    if (noAnswer !== null) return noAnswer;
    return error === "" ? "The AI request failed for every chapter." : `The AI request failed for every chapter: ${shortError(error)}`;
  }
  const { total, visible, failedCalls, unreadable } = tally;
  const dismissed = total - visible;
  let text: string;
  if (visible === 0 && total === 0) text = "No contradictions found!";
  else if (visible === 0) text = `No NEW contradictions (${dismissed} previously dismissed).`;
  else text = `Found ${plural(visible, "contradiction")}${dismissed > 0 ? ` (${dismissed} dismissed)` : ""}.`;
  if (unreadable > 0) {
    text += ` AI returned unparseable output for ${plural(unreadable, "chapter")} — re-running usually fixes it.`;
  }
  if (failedCalls > 0) {
    const error = tally.lastError ? `: ${shortError(tally.lastError)}` : ".";
    text += ` The AI request failed for ${plural(failedCalls, "chapter")}${error}`;
  }
  return text;
}

/** The findings still to show once the stored dismissals are taken out. */
export function withoutDismissed(findings: readonly Finding[], dismissed: ReadonlySet<string>): Finding[] {
  return findings.filter((finding) => !dismissed.has(finding.dismissalKey));
}
