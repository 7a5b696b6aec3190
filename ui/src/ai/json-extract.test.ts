import { describe, expect, test } from "vitest";
import { extractJson, parseModelJson, repairJson, sliceOuterBrackets, stripThinkBlocks } from "./json-extract";

describe("stripThinkBlocks", () => {
  test.each([
    { name: "a closed block", text: "<think>plan\nmore</think>\n{\"a\":1}", out: '{"a":1}' },
    { name: "blocks in any letter case, each the shortest span", text: "<THINK>x</Think>A<think>y</think>B", out: "AB" },
    { name: "a dangling opening tag keeps what came before", text: '{"a":1}\n<think>still thinking', out: '{"a":1}' },
    { name: "a lone closing tag keeps what follows the first", text: 'reasoning...</think>{"a":1}</think>z', out: '{"a":1}</think>z' },
    { name: "no block, trimmed", text: "  plain  ", out: "plain" },
  ])("$name", ({ text, out }) => {
    expect(stripThinkBlocks(text)).toBe(out);
  });
});

describe("sliceOuterBrackets", () => {
  test.each([
    { text: 'say {"a":{"b":1}} ok', kind: "object" as const, out: '{"a":{"b":1}}' },
    { text: "x [1,[2]] y", kind: "array" as const, out: "[1,[2]]" },
    { text: "} backwards {", kind: "object" as const, out: null },
    { text: "none", kind: "array" as const, out: null },
  ])("$text as $kind", ({ text, kind, out }) => {
    expect(sliceOuterBrackets(text, kind)).toBe(out);
  });
});

describe("repairJson", () => {
  test.each([
    { name: "single-quoted keys and values, trailing comma", text: "{'name': 'Mara', 'age':'30',}", out: '{"name": "Mara", "age": "30"}' },
    { name: "typographic double quotes", text: "{\u201Cname\u201D: \u201CMara\u201D}", out: '{"name": "Mara"}' },
    { name: "a trailing comma in a list keeps the white space", text: "[1, 2,\n ]", out: "[1, 2\n ]" },
    { name: "missing closers: braces before brackets", text: '[{"a":1},{"b":2', out: '[{"a":1},{"b":2}]' },
    { name: "an object cut inside its last list", text: '{"a":[1,2', out: '{"a":[1,2}]' },
  ])("$name", ({ text, out }) => {
    expect(repairJson(text)).toBe(out);
  });
});

describe("extractJson and parseModelJson", () => {
  test.each([
    { name: "plain JSON", answer: '{"a":1}', kind: "object" as const, value: { a: 1 } },
    { name: "a think block, then an object", answer: "<think>Let me see {no}</think>\n{\"a\":1}", kind: "object" as const, value: { a: 1 } },
    { name: "reasoning ended by a lone closing tag", answer: 'I should answer.</think>\n{"a":1}', kind: "object" as const, value: { a: 1 } },
    { name: "JSON before a dangling think tag", answer: '{"a":1} <think>more', kind: "object" as const, value: { a: 1 } },
    { name: "prose around a fenced json block", answer: 'Here:\n```json\n{"a":1}\n```\nHope that helps {!}', kind: "object" as const, value: { a: 1 } },
    { name: "a fence labelled JSON in capitals, through the slice of its content", answer: 'x\n```JSON\n{"a":1}\n```\ny', kind: "object" as const, value: { a: 1 } },
    { name: "a fence with prose inside, through the slice", answer: '```\nSure: {"a":[1]} done\n```', kind: "object" as const, value: { a: [1] } },
    { name: "an array in prose", answer: 'Items: [{"a":1},{"a":2}] end', kind: "array" as const, value: [{ a: 1 }, { a: 2 }] },
    { name: "single quotes and a trailing comma", answer: "Result: {'title': 'Dusk', 'mood': 'calm',}", kind: "object" as const, value: { title: "Dusk", mood: "calm" } },
    { name: "an array cut inside its second object", answer: '[{"a":1},{"a":2', kind: "array" as const, value: [{ a: 1 }, { a: 2 }] },
    { name: "a fenced block with a trailing comma, repaired", answer: 'So:\n```json\n{"a": [1, 2,],}\n```', kind: "object" as const, value: { a: [1, 2] } },
    { name: "typographic apostrophes in values", answer: '{"line":"don\u2019t",}', kind: "object" as const, value: { line: "don't" } },
    { name: "typographic double quotes around keys and values", answer: "{\u201Ca\u201D: \u201Cb\u201D} and", kind: "object" as const, value: { a: "b" } },
  ])("$name", ({ answer, kind, value }) => {
    expect(parseModelJson(answer, kind)).toEqual(value);
  });

  test.each([
    { name: "an unclosed think block with the JSON inside", answer: '<think>{"a":1}' },
    { name: "an object cut inside its last list", answer: '{"a":[1,2' },
    { name: "two objects with prose between", answer: '{"a":1} and then {"b":2}' },
    { name: "typographic double quotes inside a string end it early", answer: '{"q":"she said \u201Chi\u201D",} x' },
    { name: "no JSON at all", answer: "I cannot help with that." },
  ])("$name fails with the parser's error", ({ answer }) => {
    expect(() => parseModelJson(answer)).toThrow(SyntaxError);
  });

  test("the cleaned answer comes back when nothing parses", () => {
    expect(extractJson("<think>x</think>  no json here ")).toBe("no json here");
  });
});
