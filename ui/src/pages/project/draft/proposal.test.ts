import { describe, expect, it, vi } from "vitest";
import { acceptProposal, changesText, insertAfter, replaceRange, reportedText, reviewBody, wordDelta, type AcceptDeps, type Proposal } from "./proposal";

const proposal = (extra: Partial<Proposal> & Pick<Proposal, "original" | "proposed">): Proposal => ({
  nodeId: "a",
  action: "polish",
  displayLabel: "Polish",
  ...extra,
});

describe("building the proposed text", () => {
  it.each([
    ["a middle range", "one two three", { start: 4, end: 7 }, "2", "one 2 three"],
    ["the whole text without a range", "one two", null, "new", "new"],
    ["an empty range inserts", "ab", { start: 1, end: 1 }, "X", "aXb"],
  ])("replaceRange: %s", (_name, original, range, answer, expected) => {
    expect(replaceRange(original, range, answer)).toBe(expected);
  });

  it("an insertion gains an empty line before the new paragraph", () => {
    expect(insertAfter("First. Second.", 6, "Middle.")).toBe("First.\n\nMiddle. Second.");
  });

  it.each([
    ["same text", "a b", "a b", false],
    ["one space more", "a b", "a  b", true],
  ])("changesText: %s", (_name, original, proposed, changed) => {
    expect(changesText({ original, proposed })).toBe(changed);
  });

  it.each([
    ["more words", "a b", "a b c", "+1"],
    ["same count", "a b", "c d", "+0"],
    ["fewer words", "a b c d", "a", "-3"],
  ])("wordDelta: %s", (_name, original, proposed, delta) => {
    expect(wordDelta({ original, proposed })).toBe(delta);
  });
});

describe("reviewBody", () => {
  it("an insertion shows up to 240 characters before the point and the new text, nothing after", () => {
    const before = "b".repeat(300);
    const original = `${before}TAIL`;
    const p = proposal({ original, proposed: insertAfter(original, 300, "New para."), affectedRange: { start: 300, end: 300 }, isInsertOnly: true });
    const body = reviewBody(p);
    expect(body).toEqual({ kind: "insert", before: "b".repeat(240), beforeCut: true, inserted: "\n\nNew para." });
    expect(reportedText(p)).toBe("\n\nNew para.");
  });

  it("a ranged change diffs only the range and shows the context around it", () => {
    const original = "Start here. She walked slowly home. The end.";
    const start = original.indexOf("She");
    const end = original.indexOf(" The");
    const p = proposal({ original, proposed: replaceRange(original, { start, end }, "She ran home."), affectedRange: { start, end } });
    const body = reviewBody(p);
    expect(body.kind).toBe("range");
    if (body.kind !== "range") return;
    expect(body.before).toBe("Start here. ");
    expect(body.after).toBe(" The end.");
    expect([body.beforeCut, body.afterCut]).toEqual([false, false]);
    expect(body.pieces).toEqual([
      { kind: "same", text: "She " },
      { kind: "removed", text: "walked" },
      { kind: "added", text: "ran" },
      { kind: "same", text: " " },
      { kind: "removed", text: "slowly " },
      { kind: "same", text: "home." },
    ]);
    expect(reportedText(p)).toBe("ran");
  });

  it("cuts long context on both sides", () => {
    const original = `${"a".repeat(250)}X${"z".repeat(250)}`;
    const body = reviewBody(proposal({ original, proposed: original.replace("X", "Y"), affectedRange: { start: 250, end: 251 } }));
    expect(body).toMatchObject({ beforeCut: true, afterCut: true, before: "a".repeat(240), after: "z".repeat(240) });
  });

  it("a whole-text change diffs everything and the report joins the added pieces", () => {
    const p = proposal({ original: "The cat sat.", proposed: "The old cat sat down." });
    const body = reviewBody(p);
    expect(body.kind).toBe("whole");
    expect(reportedText(p)).toBe("old […] down");
  });
});

describe("acceptProposal", () => {
  const make = (over: Partial<AcceptDeps> = {}) => {
    const calls: string[] = [];
    const deps: AcceptDeps = {
      storedText: async () => "old text",
      snapshot: vi.fn(async (nodeId: string, content: string, label: string) => {
        calls.push(`snapshot ${nodeId} ${label} ${content}`);
      }),
      write: vi.fn(async (nodeId: string, text: string) => {
        calls.push(`write ${nodeId} ${text}`);
        return true;
      }),
      ...over,
    };
    return { deps, calls };
  };
  const p = proposal({ nodeId: "a", action: "shorten", original: "old text", proposed: "new" });

  it("stores the snapshot of the original first, then the new text, both to the proposal's node", async () => {
    const { deps, calls } = make();
    expect(await acceptProposal(p, deps)).toBe("applied");
    expect(calls).toEqual(["snapshot a before shorten old text", "write a new"]);
  });

  it("applies nothing when the snapshot fails", async () => {
    const { deps } = make({ snapshot: vi.fn().mockRejectedValue("disk full") });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(await acceptProposal(p, deps)).toBe("snapshot-failed");
    expect(deps.write).not.toHaveBeenCalled();
  });

  it.each([
    ["the save fails", { write: vi.fn().mockResolvedValue(false) }, "failed"],
    ["the save throws", { write: vi.fn().mockRejectedValue(new Error("x")) }, "failed"],
  ] as const)("reports when %s", async (_name, over, outcome) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { deps } = make(over as Partial<AcceptDeps>);
    expect(await acceptProposal(p, deps)).toBe(outcome);
  });

  // A proposal writes only over the text it was made on: nothing at all is stored otherwise.
  it.each<[string, AcceptDeps["storedText"], string]>([
    ["a consistency fix changed the stored text", async () => "old text, fixed", "changed"],
    ["the node is gone", async () => null, "gone"],
    ["the stored text cannot be read", () => Promise.reject(new Error("database is locked")), "unread"],
  ])("writes nothing when %s", async (_name, storedText, outcome) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { deps, calls } = make({ storedText });
    expect(await acceptProposal(p, deps)).toBe(outcome);
    expect(calls).toEqual([]);
  });

  it("an insertion's snapshot holds the text before the insertion", async () => {
    const { deps, calls } = make({ storedText: async () => "A." });
    const insert = proposal({ action: "surgery-insert", original: "A.", proposed: insertAfter("A.", 2, "B."), affectedRange: { start: 2, end: 2 }, isInsertOnly: true });
    await acceptProposal(insert, deps);
    expect(calls).toEqual(["snapshot a before surgery-insert A.", "write a A.\n\nB."]);
  });
});
