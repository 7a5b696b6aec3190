// The tolerant reader of JSON in a model's answer. Models wrap JSON in prose, fenced code blocks or
// reasoning blocks, and sometimes write it slightly wrong (typographic quotes, single quotes, a
// trailing comma, missing closers when cut off); this finds and mends what it can.

export type JsonKind = "object" | "array";

/** Removes `<think>` blocks; a dangling opening tag drops what follows it, a lone closing tag what precedes it. */
export function stripThinkBlocks(text: string): string {
  let rest = text.replace(/<think>[\s\S]*?<\/think>/gi, "");
  const open = /<think>/i.exec(rest);
  if (open) rest = rest.slice(0, open.index);
  const close = /<\/think>/i.exec(rest);
  if (close) rest = rest.slice(close.index + close[0].length);
  return rest.trim();
}

/** The text from the first opener through the last closer of the kind, or null. */
export function sliceOuterBrackets(text: string, kind: JsonKind): string | null {
  const [opener, closer] = kind === "array" ? ["[", "]"] : ["{", "}"];
  const start = text.indexOf(opener);
  const end = text.lastIndexOf(closer);
  return start >= 0 && end > start ? text.slice(start, end + 1) : null;
}

const count = (text: string, char: string) => text.split(char).length - 1;

/**
 * Mends the usual faults: typographic quotes, single-quoted keys and values, commas before a
 * closer, and missing closers (all braces first, then all brackets, whatever the nesting).
 */
export function repairJson(text: string): string {
  let fixed = text
    .replace(/[\u201C\u201D\u201E\u201F\u2033\u2036]/g, '"')
    .replace(/[\u2018\u2019\u201A\u201B\u2032\u2035]/g, "'")
    .replace(/'([^'\\]*)'\s*:/g, '"$1":')
    .replace(/:\s*'([^'\\]*)'/g, ': "$1"')
    .replace(/,(\s*[}\]])/g, "$1");
  const braces = count(fixed, "{") - count(fixed, "}");
  if (braces > 0) fixed += "}".repeat(braces);
  const brackets = count(fixed, "[") - count(fixed, "]");
  if (brackets > 0) fixed += "]".repeat(brackets);
  return fixed;
}

function parses(text: string): boolean {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

const FENCE = /```(?:json)?\s*\n?([\s\S]*?)\n?```/;

/** The text of the JSON value in an answer, or the cleaned answer when none parses. */
export function extractJson(answer: string, kind: JsonKind = "object"): string {
  const cleaned = stripThinkBlocks(answer);
  if (parses(cleaned)) return cleaned;

  const fence = FENCE.exec(cleaned);
  const fenced = fence ? fence[1].trim() : null;
  if (fenced !== null) {
    if (parses(fenced)) return fenced;
    const slice = sliceOuterBrackets(fenced, kind);
    if (slice !== null && parses(slice)) return slice;
  }

  const slice = sliceOuterBrackets(cleaned, kind);
  if (slice !== null && parses(slice)) return slice;

  const repaired = repairJson(fenced ?? slice ?? cleaned);
  if (parses(repaired)) return repaired;
  return cleaned;
}

/** The parsed JSON value of an answer; throws the parser's error when nothing parses. */
export function parseModelJson<T = unknown>(answer: string, kind: JsonKind = "object"): T {
  return JSON.parse(extractJson(answer, kind)) as T;
}
