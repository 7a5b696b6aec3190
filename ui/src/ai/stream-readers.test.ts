import { describe, expect, test } from "vitest";
import { createLmStudioStreamReader, createOllamaStreamReader, type StreamReader } from "./stream-readers";

type MakeReader = (onUpdate: (text: string) => void) => StreamReader;

function feed(make: MakeReader, messages: unknown[]) {
  const updates: string[] = [];
  const reader = make((text) => updates.push(text));
  messages.forEach((m) => reader.push(m));
  return { text: reader.finish(), updates };
}

const ollamaLine = (content: string) =>
  JSON.stringify({ model: "m", created_at: "t", message: { role: "assistant", content }, done: false }) + "\n";
const ollamaDone = JSON.stringify({ model: "m", message: { role: "assistant", content: "" }, done: true, eval_count: 3 }) + "\n";
const lmEvent = (content: string) =>
  "data: " + JSON.stringify({ id: "c", choices: [{ index: 0, delta: { content }, finish_reason: null }] }) + "\n\n";
const lmDone = "data: [DONE]\n\n";

// Pieces with a two-unit character (an emoji) and accented letters, so a cut can fall inside one.
const pieces = ["Once ", "upon a ", "tim\u00e9 \uD83C\uDF19", " the end."];
const whole = pieces.join("");
const formats: Array<{ name: string; make: MakeReader; wire: string }> = [
  { name: "Ollama", make: createOllamaStreamReader, wire: pieces.map(ollamaLine).join("") + ollamaDone },
  { name: "LM Studio", make: createLmStudioStreamReader, wire: pieces.map(lmEvent).join("") + lmDone },
];

describe.each(formats)("$name reader", ({ make, wire }) => {
  test("reads the whole answer wherever the stream is cut into two or three messages", () => {
    for (let i = 0; i <= wire.length; i += 1) {
      const two = feed(make, [wire.slice(0, i), wire.slice(i)]);
      expect(two.text, `cut at ${i}`).toBe(whole);
      expect(two.updates.at(-1)).toBe(whole);
    }
    for (let i = 0; i < wire.length; i += 7) {
      for (let j = i; j <= wire.length; j += 11) {
        expect(feed(make, [wire.slice(0, i), wire.slice(i, j), wire.slice(j)]).text, `cuts at ${i}, ${j}`).toBe(whole);
      }
    }
  });

  test("hands over the whole text so far, growing by each piece", () => {
    const { updates } = feed(make, [wire]);
    expect(updates).toEqual(pieces.map((_, i) => pieces.slice(0, i + 1).join("")));
  });

  test("reads the same with CRLF line ends, also when a CRLF is cut in two", () => {
    const crlf = wire.replace(/\n/g, "\r\n");
    expect(feed(make, [crlf]).text).toBe(whole);
    const at = crlf.indexOf("\r\n") + 1;
    expect(feed(make, [crlf.slice(0, at), crlf.slice(at)]).text).toBe(whole);
  });

  test("one character per message, with empty messages between", () => {
    const messages = Array.from(wire).flatMap((c) => [c, ""]);
    expect(feed(make, messages).text).toBe(whole);
  });

  test("a message that is not text is ignored", () => {
    expect(feed(make, [null, 5, { a: 1 }, wire]).text).toBe(whole);
  });
});

describe("Ollama reader lines", () => {
  test.each([
    { name: "two lines in one message add both", messages: [ollamaLine("a") + ollamaLine("b")], text: "ab", updates: ["a", "ab"] },
    { name: "the final statistics object adds nothing", messages: [ollamaLine("a"), ollamaDone], text: "a", updates: ["a"] },
    { name: "an error object adds nothing", messages: ['{"error":"model not found"}\n', ollamaLine("a")], text: "a", updates: ["a"] },
    { name: "a line that does not parse is skipped", messages: ["not json\n" + ollamaLine("a")], text: "a", updates: ["a"] },
    {
      name: "lines of another shape are skipped",
      messages: ['null\n[1]\n{"message":"x"}\n{"message":{"content":7}}\n' + ollamaLine("a")],
      text: "a",
      updates: ["a"],
    },
    { name: "a last line without a line feed is read at the end", messages: [ollamaLine("a").trimEnd()], text: "a", updates: ["a"] },
    { name: "blank lines between objects", messages: ["\n\n" + ollamaLine("a") + "\n  \n" + ollamaLine("b")], text: "ab", updates: ["a", "ab"] },
    { name: "nothing at all", messages: [], text: "", updates: [] },
  ])("$name", ({ messages, text, updates }) => {
    expect(feed(createOllamaStreamReader, messages)).toEqual({ text, updates });
  });
});

describe("LM Studio reader events", () => {
  test.each([
    { name: "[DONE] ends without adding", messages: [lmEvent("a") + lmDone], text: "a" },
    { name: "an event split across messages is read whole", messages: [lmEvent("ab").slice(0, 20), lmEvent("ab").slice(20)], text: "ab" },
    { name: "invalid JSON data is skipped", messages: ["data: {oops\n\n" + lmEvent("a")], text: "a" },
    { name: "lines other than data lines are skipped", messages: [": keep-alive\n\nevent: x\nid: 1\n" + lmEvent("a")], text: "a" },
    { name: "data without a space after the colon", messages: [lmEvent("a").replace("data: ", "data:")], text: "a" },
    { name: "an empty delta and a role-only delta add nothing", messages: [lmEvent("") + 'data: {"choices":[{"delta":{"role":"assistant"}}]}\n\n' + lmEvent("a")], text: "a" },
    { name: "choices of another shape are skipped", messages: ['data: {"choices":"x"}\n\ndata: {"choices":[null]}\n\ndata: null\n\n' + lmEvent("a")], text: "a" },
    { name: "a last event without its empty line is read at the end", messages: [lmEvent("a").trimEnd()], text: "a" },
    { name: "two data lines in one event add both", messages: ['data: {"choices":[{"delta":{"content":"a"}}]}\ndata: {"choices":[{"delta":{"content":"b"}}]}\n\n'], text: "ab" },
  ])("$name", ({ messages, text }) => {
    expect(feed(createLmStudioStreamReader, messages).text).toBe(text);
  });
});
