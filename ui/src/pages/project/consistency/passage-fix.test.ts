import { describe, expect, test } from "vitest";
import { applyFixToText, cleanFixAnswer, fixMessages, locatePassage, passageAround, type FixProposal } from "./passage-fix";

describe("locatePassage", () => {
  test.each([
    ["an exact occurrence, the first one", "Anna met Anna.", "Anna", { start: 0, end: 4 }],
    ["quotes stripped from both ends", "She said Anna was here.", '"Anna"', { start: 9, end: 13 }],
    ["typographic quotes stripped", "She said Anna was here.", "\u201CAnna\u201D", { start: 9, end: 13 }],
    ["white space folded in the text", "The  old\n\nsmith sat.", "old smith", { start: 5, end: 15 }],
    ["white space folded in the needle", "The old smith sat.", "old \n smith", { start: 4, end: 13 }],
    ["a text starting with blank lines: the span is exactly the passage", "\n\n  Anna   is  30.\n", "Anna is 30.", { start: 4, end: 18 }],
    ["a character beyond the basic plane inside the span", "A 🐉  dragon", "🐉 dragon", { start: 2, end: 12 }],
    ["not there", "Nobody here.", "Anna", null],
    ["an empty needle", "Anything", "", null],
  ])("%s", (_name, text, needle, expected) => {
    const span = locatePassage(text, needle);
    expect(span).toEqual(expected);
    if (span && /\s/.test(needle)) expect(text.slice(span.start, span.end).replace(/\s+/g, " ")).toBe(needle.replace(/\s+/g, " ").trim());
  });
});

describe("passageAround", () => {
  const filler = (n: number) => "x".repeat(n);

  test("without paragraph breaks nearby the passage runs 200 characters either side", () => {
    const content = `${filler(300)}Anna${filler(300)}`;
    const { passage, span } = passageAround(content, { start: 300, end: 304 });
    expect(span).toEqual({ start: 100, end: 504 });
    expect(passage).toBe(content.slice(100, 504));
  });

  test("near the start it begins at the text's start", () => {
    const content = `Anna is ${filler(50)}`;
    expect(passageAround(content, { start: 0, end: 4 }).span).toEqual({ start: 0, end: content.length });
  });

  test("paragraph breaks 100 characters out bound the passage, trimmed", () => {
    const first = `First ${filler(20)}.`;
    const middle = `${filler(120)} Anna is 30. ${filler(120)}`;
    const content = `${first}\n\n  ${middle}\n\nLast.`;
    const at = content.indexOf("Anna");
    const { passage, span } = passageAround(content, { start: at, end: at + 4 });
    expect(passage).toBe(middle);
    expect(content.slice(span.start, span.end)).toBe(middle);
  });
});

test("the prompt names the character, what is wrong and the passage", () => {
  const [system, user] = fixMessages(
    { message: "Anna's age differs from canonical", detail: 'Prose says "30", roster says "25".', canonicalRef: { id: "a", name: "Anna", type: "character" } },
    "Anna is 30.",
  );
  expect(system.content).toMatch(/^You are a fiction editor fixing a consistency contradiction\./);
  expect(user.content).toBe(
    "## Canonical\nCanonical: Anna (Anna's age differs from canonical)\n\n## What's Wrong\nProse says \"30\", roster says \"25\".\n\n## Passage to Rewrite\nAnna is 30.\n\nRewrite the passage so it matches the canonical profile. Return only the corrected passage text.",
  );
  const [, bare] = fixMessages({ message: "M", detail: "" }, "P");
  expect(bare.content).toMatch(/^## Canonical\nM\n\n## What's Wrong\nM\n\n/);
});

test.each([
  ["plain", "  Anna is 25.  ", "Anna is 25."],
  ["a fenced block", "```\nAnna is 25.\n```", "Anna is 25."],
  ["a fenced block with a language", "```text\nAnna is 25.\nShe smiled.\n```\n", "Anna is 25.\nShe smiled."],
  ["backticks inside the prose stay", "She wrote `25` down.", "She wrote `25` down."],
])("cleanFixAnswer: %s", (_name, answer, expected) => {
  expect(cleanFixAnswer(answer)).toBe(expected);
});

describe("applyFixToText", () => {
  const original = "Anna is 30.";
  const revised = "Anna is 25.";
  const at = (text: string, from = 0) => ({ start: text.indexOf(original, from), end: text.indexOf(original, from) + original.length });
  const proposal = (sourceContent: string, span: FixProposal["span"]): FixProposal => ({ original, revised, sourceContent, span });

  test.each([
    {
      name: "an unchanged chapter takes the fix where the passage was cut, even when it repeats",
      source: "Anna is 30.\n\nAnna is 30.",
      span: { start: 13, end: 24 },
      current: "Anna is 30.\n\nAnna is 30.",
      expected: { ok: true, content: "Anna is 30.\n\nAnna is 25." },
    },
    {
      name: "an edited chapter with no match is refused",
      source: "Anna is 30.",
      span: { start: 0, end: 11 },
      current: "Anna is thirty.",
      expected: { ok: false, reason: "missing" },
    },
    {
      name: "an edited chapter with one match is patched there",
      source: "Anna is 30.",
      span: { start: 0, end: 11 },
      current: "Prologue.\n\nAnna is 30.",
      expected: { ok: true, content: "Prologue.\n\nAnna is 25." },
    },
    {
      name: "an edited chapter with one match only with white space folded is patched over that span",
      source: "Anna is 30.",
      span: { start: 0, end: 11 },
      current: "New start.\n\nAnna  is\n30. End.",
      expected: { ok: true, content: "New start.\n\nAnna is 25. End." },
    },
    {
      name: "an edited chapter with two matches is refused",
      source: "Anna is 30.",
      span: { start: 0, end: 11 },
      current: "Anna is 30. Then again: Anna is 30.",
      expected: { ok: false, reason: "ambiguous" },
    },
    {
      name: "a proposal without a span needs a unique match",
      source: "Anna is 30.",
      span: null,
      current: "Anna is 30.",
      expected: { ok: true, content: "Anna is 25." },
    },
  ])("$name", ({ source, span, current, expected }) => {
    expect(applyFixToText(current, proposal(source, span))).toEqual(expected);
  });

  test("the rewrite goes in literally, replacement patterns and all", () => {
    const text = "Intro. Anna is 30. Outro.";
    const fix = { ...proposal(text, at(text)), revised: "Anna is $& and $' and $1." };
    expect(applyFixToText(text, fix)).toEqual({ ok: true, content: "Intro. Anna is $& and $' and $1. Outro." });
    expect(applyFixToText(`${text} `, fix)).toEqual({ ok: true, content: "Intro. Anna is $& and $' and $1. Outro. " });
  });
});
