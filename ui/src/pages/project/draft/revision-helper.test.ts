import { describe, expect, it } from "vitest";
import { applyRevision, coachMessages, findRevisionList, recentLines, REVISION_GOALS, revisionMessages, shownRawAnswer, STUCK_PROBLEMS } from "./revision-helper";

const edit = { original: "slow", revised: "fast", reason: "pace" };

describe("findRevisionList", () => {
  it.each([
    ["a bare list", [edit], [edit]],
    ["under suggestions", { suggestions: [edit] }, [edit]],
    ["under edits", { edits: [edit] }, [edit]],
    ["preferred keys win over key order", { zeta: [{ original: "z", revised: "y" }], changes: [edit] }, [edit]],
    ["any other key as a last resort", { notes: "x", whatever: [edit] }, [edit]],
    ["a missing reason reads empty", [{ original: "a", revised: "b" }], [{ original: "a", revised: "b", reason: "" }]],
    ["unusable items are dropped", [edit, { original: "  ", revised: "x" }, { original: "a" }, "x"], [edit]],
    ["a list with nothing usable does not count", { suggestions: [{ original: "" , revised: "x" }], items: [edit] }, [edit]],
    ["nothing usable", { suggestions: [], text: "hi" }, null],
    ["not an object", "text", null],
  ])("%s", (_name, value, expected) => {
    expect(findRevisionList(value)).toEqual(expected);
  });
});

describe("applyRevision", () => {
  it.each([
    ["only the first occurrence changes", "slow and slow", "fast and slow"],
    ["a missing original gives null", "quick", null],
  ])("%s", (_name, text, expected) => {
    expect(applyRevision(text, edit)).toBe(expected);
  });

  it("inserts the revised text literally", () => {
    expect(applyRevision("a slow b", { original: "slow", revised: "$& $1" })).toBe("a $& $1 b");
  });
});

describe("revision and coach requests", () => {
  it("sends the goal's system message and the first 4000 characters", () => {
    const goal = REVISION_GOALS.find((g) => g.id === "sharpen_dialogue")!;
    const [system, user] = revisionMessages(goal, `${"a".repeat(4000)}TAIL`);
    expect(system.content).toMatch(/^You are a fiction editor focused on dialogue\. Analyze the text and find dialogue that is flat, on-the-nose, or lacking subtext\./);
    expect(user.content).toMatch(/^Analyze the following text and provide revision suggestions for the goal: "Sharpen Dialogue"\./);
    expect(user.content).not.toContain("TAIL");
    expect(user.content.endsWith(`---\n${"a".repeat(4000)}\n---`)).toBe(true);
  });

  it("shows at most 4000 characters of a raw answer", () => {
    expect(shownRawAnswer("short")).toBe("short");
    expect(shownRawAnswer("x".repeat(4001))).toBe(`${"x".repeat(4000)} [truncated]`);
  });

  it.each([
    ["blank page", "", "SCENE", "(Nothing yet — the page is blank)"],
    ["last five non-empty lines", "1\n2\n\n3\n4\n5\n6\n  \n", "CHAPTER", "2\n3\n4\n5\n6"],
  ])("coach: %s", (_name, text, nodeType, recent) => {
    const [, user] = coachMessages("boring", "Story Title: T", text, nodeType, "Storm");
    expect(user.content).toBe(
      `Story Title: T\n\n## What I've written so far (last few paragraphs):\n${recent}\n\n## My problem:\nThis ${nodeType === "SCENE" ? "scene" : "chapter"} "Storm" feels flat and boring. Analyze what I've written and suggest ways to add tension, conflict, or intrigue. Give specific, actionable suggestions.`,
    );
  });

  it("an unknown problem asks what happens next", () => {
    const [, user] = coachMessages("nope", "", "x", "CHAPTER", "One");
    expect(user.content).toContain(STUCK_PROBLEMS[0].request("chapter", "One"));
    expect(recentLines("  a  \n\n b ")).toBe("a  \n b");
  });
});
