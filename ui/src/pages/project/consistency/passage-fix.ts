// The AI fix of an attribute contradiction: finding a passage in a chapter, cutting the passage
// around the contradicting name, the prompt, the cleaning of the answer and the replacement in the
// stored text. Pure.
import type { ChatMessage } from "../../../ai";
import type { Finding } from "./contradictions";

/** Character positions in a text, end exclusive. */
export interface Span {
  start: number;
  end: number;
}

const QUOTES_AT_ENDS = /^["'\u201C\u201D]+|["'\u201C\u201D]+$/g;

function exactSpans(text: string, needle: string): Span[] {
  const spans: Span[] = [];
  if (needle === "") return spans;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
    spans.push({ start: at, end: at + needle.length });
  }
  return spans;
}

/**
 * The text with every run of white space as one space and the ends trimmed, and for each character
 * of it the span of the original text it stands for (a folded space stands for its whole run).
 */
function fold(text: string): { folded: string; spans: Span[] } {
  let folded = "";
  const spans: Span[] = [];
  const runs = /\s+|\S/gu;
  for (let match = runs.exec(text); match !== null; match = runs.exec(text)) {
    const piece = match[0];
    const span = { start: match.index, end: match.index + piece.length };
    if (/^\s/u.test(piece)) {
      if (folded === "") continue;
      folded += " ";
      spans.push(span);
    } else {
      // A character outside the basic plane is two code units: each unit stands for the whole pair.
      for (let i = 0; i < piece.length; i++) {
        folded += piece[i];
        spans.push(span);
      }
    }
  }
  if (folded.endsWith(" ")) {
    folded = folded.slice(0, -1);
    spans.pop();
  }
  return { folded, spans };
}

function foldedSpans(text: string, needle: string): Span[] {
  const target = needle.replace(/\s+/gu, " ").trim();
  if (target === "") return [];
  const { folded, spans } = fold(text);
  return exactSpans(folded, target).map(({ start, end }) => ({ start: spans[start].start, end: spans[end - 1].end }));
}

/**
 * Every occurrence of the needle found by the first of three ways that finds any: as it stands; with
 * quotation marks taken off both ends; with white space folded in the needle and the text.
 */
export function passageMatches(text: string, needle: string): Span[] {
  const exact = exactSpans(text, needle);
  if (exact.length > 0) return exact;
  const unquoted = needle.replace(QUOTES_AT_ENDS, "").trim();
  const bare = exactSpans(text, unquoted);
  if (bare.length > 0) return bare;
  return foldedSpans(text, needle);
}

/** The first place the needle stands in the text (see `passageMatches`), or null. */
export function locatePassage(text: string, needle: string): Span | null {
  return passageMatches(text, needle)[0] ?? null;
}

const PARAGRAPH_BREAK = "\n\n";

/**
 * The passage around a found name: from the paragraph break at or before 100 characters ahead of
 * it (else 200 characters ahead), to the paragraph break at or after 100 characters past it (else
 * 200 past), trimmed. Returns the passage and where it stands in the content.
 */
export function passageAround(content: string, found: Span): { passage: string; span: Span } {
  const back = Math.max(0, found.start - 100);
  const breakBefore = content.lastIndexOf(PARAGRAPH_BREAK, back);
  let start = breakBefore >= 0 ? breakBefore + PARAGRAPH_BREAK.length : Math.max(0, found.start - 200);
  const ahead = Math.min(content.length, found.end + 100);
  const breakAfter = content.indexOf(PARAGRAPH_BREAK, ahead);
  let end = breakAfter >= 0 ? breakAfter : Math.min(content.length, found.end + 200);
  const slice = content.slice(start, end);
  start += slice.length - slice.trimStart().length;
  end -= slice.length - slice.trimEnd().length;
  return { passage: content.slice(start, end), span: { start, end } };
}

export const FIX_SYSTEM_PROMPT =
  "You are a fiction editor fixing a consistency contradiction. The character's profile says one thing, the prose says another. Rewrite the passage to match the canonical profile. Return ONLY the corrected passage — no explanations, no markdown fences, no quotes wrapping it.";

export const FIX_OPTIONS = { temperature: 0.4, maxTokens: 4096 } as const;

export function fixMessages(finding: Pick<Finding, "message" | "detail" | "canonicalRef">, passage: string): ChatMessage[] {
  const canonical = finding.canonicalRef ? `Canonical: ${finding.canonicalRef.name} (${finding.message})` : finding.message;
  const wrong = finding.detail || finding.message;
  return [
    { role: "system", content: FIX_SYSTEM_PROMPT },
    {
      role: "user",
      content: `## Canonical\n${canonical}\n\n## What's Wrong\n${wrong}\n\n## Passage to Rewrite\n${passage}\n\nRewrite the passage so it matches the canonical profile. Return only the corrected passage text.`,
    },
  ];
}

/** The model's answer without surrounding white space and without the lines of a code fence. */
export function cleanFixAnswer(answer: string): string {
  return answer
    .trim()
    .replace(/^```[^\n]*\n/, "")
    .replace(/\n```$/, "")
    .trim();
}

/** A proposed fix: the passage as it stood when proposed, where it stood, and the rewrite. */
export interface FixProposal {
  original: string;
  revised: string;
  /** The chapter text the passage was cut from, and its place there (null when only the name was sent). */
  sourceContent: string;
  span: Span | null;
}

export type FixResult = { ok: true; content: string } | { ok: false; reason: "missing" | "ambiguous" };

const replaceSpan = (text: string, span: Span, replacement: string) => text.slice(0, span.start) + replacement + text.slice(span.end);

/**
 * The chapter text with the fix applied. An unchanged chapter takes the rewrite at the very place the
 * passage was cut from. An edited one is patched only where the passage stands exactly once (as it
 * stands, unquoted or with white space folded); none or several places refuse, so a repeated
 * paragraph is never patched in the wrong place. The rewrite is inserted literally.
 */
export function applyFixToText(current: string, proposal: FixProposal): FixResult {
  const { span, original } = proposal;
  if (span && current === proposal.sourceContent && current.slice(span.start, span.end) === original) {
    return { ok: true, content: replaceSpan(current, span, proposal.revised) };
  }
  const matches = passageMatches(current, original);
  if (matches.length === 0) return { ok: false, reason: "missing" };
  if (matches.length > 1) return { ok: false, reason: "ambiguous" };
  return { ok: true, content: replaceSpan(current, matches[0], proposal.revised) };
}

export const PASSAGE_NOT_FOUND =
  "Could not find the original passage in the chapter — it may have been edited since the scan. Try re-scanning.";
