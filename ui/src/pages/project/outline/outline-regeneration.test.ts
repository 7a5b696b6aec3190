import { describe, expect, test } from "vitest";
import type { Outline } from "./outline-model";
import {
  actSummaryText,
  applyRegeneration,
  fullOutlineText,
  readRegenerationAnswer,
  regenerateDialogTexts,
  regenerationMessages,
  reviewFields,
  reviewTitle,
  TargetGoneError,
  type RegenerationKind,
  type RegenerationProposal,
  type RegenerationRequest,
} from "./outline-regeneration";

const outline = (): Outline => ({
  acts: [
    {
      id: "act_1",
      title: "Setup",
      description: "The keeper's world",
      scenes: [
        { id: "scene_a", title: "Gale", summary: "A storm hits", conflict: "The lamp fails", outcome: "", emotionalTarget: "dread", emotionalIntensity: 8 },
        { id: "scene_b", title: "Harbour", purpose: "Meet the town" },
      ],
    },
    { title: "Storm", description: "", scenes: [{ title: "Wreck", outcome: "The ship sinks" }] },
  ],
});

function request(base: Outline, kind: RegenerationKind, actIndex = 0, sceneIndex = 0, count = 3): RegenerationRequest {
  const act = base.acts[actIndex] ?? null;
  return { kind, actIndex, sceneIndex, count, act, scene: act?.scenes[sceneIndex] ?? null };
}

describe("the answer's checks", () => {
  test.each([
    ["act", { scenes: [] }, "Act response missing required fields"],
    ["act", { title: "  ", scenes: [] }, "Act response missing required fields"],
    ["act", { title: "New" }, "Act response missing required fields"],
    ["addAct", { title: "New", scenes: "three" }, "Act response missing required fields"],
    ["addAct", [{ title: "New", scenes: [] }], "Act response missing required fields"],
    ["scene", { summary: "No title" }, "Scene response missing required title"],
    ["scene", { title: 4 }, "Scene response missing required title"],
    ["scene", null, "Scene response missing required title"],
    ["addScenes", { title: "One scene" }, "Scenes response missing 'scenes' array"],
    ["addScenes", [{ title: "Bare list" }], "Scenes response missing 'scenes' array"],
  ] as const)("%s: %j is refused", (kind, answer, message) => {
    expect(() => readRegenerationAnswer(kind, answer)).toThrow(message);
  });

  test("added scenes keep only those with a title; no answer brings its own ids", () => {
    expect(readRegenerationAnswer("addScenes", { scenes: [{ title: "A", id: "x" }, { summary: "untitled" }, "B", { title: " " }, { title: "C" }] })).toEqual({
      kind: "addScenes",
      scenes: [{ title: "A" }, { title: "C" }],
    });
    expect(readRegenerationAnswer("act", { id: "act_x", title: "T", scenes: [{ title: "S", id: "s" }, 3], chapters: [] })).toEqual({
      kind: "act",
      act: { title: "T", description: "", scenes: [{ title: "S" }] },
    });
  });
});

const proposal = (base: Outline, kind: RegenerationKind, answer: unknown, actIndex = 0, sceneIndex = 0): RegenerationProposal => ({
  request: request(base, kind, actIndex, sceneIndex),
  result: readRegenerationAnswer(kind, answer),
  notes: "",
});

describe("an accepted proposal", () => {
  test("a regenerated act keeps its id and its scenes' ids by position", () => {
    const base = outline();
    const { outline: after, expand } = applyRegeneration(
      base,
      proposal(base, "act", { title: "Setup, again", description: "New", scenes: [{ title: "One" }, { title: "Two" }, { title: "Three" }] }),
    );
    expect(expand).toBeNull();
    expect(after.acts[0]).toEqual({
      id: "act_1",
      title: "Setup, again",
      description: "New",
      scenes: [{ title: "One", id: "scene_a" }, { title: "Two", id: "scene_b" }, { title: "Three" }],
    });
    expect(after.acts[1]).toBe(base.acts[1]);
  });

  test("a regenerated scene keeps its id and loses its emotion; the other scenes stay", () => {
    const base = outline();
    const { outline: after } = applyRegeneration(base, proposal(base, "scene", { title: "Squall", summary: "Shorter storm" }));
    expect(after.acts[0].scenes).toEqual([{ title: "Squall", summary: "Shorter storm", id: "scene_a" }, base.acts[0].scenes[1]]);
    expect(after.acts[0].id).toBe("act_1");
  });

  test("a scene without an id gets none", () => {
    const base = outline();
    const { outline: after } = applyRegeneration(base, proposal(base, "scene", { title: "Sinking" }, 1, 0));
    expect(after.acts[1].scenes).toEqual([{ title: "Sinking" }]);
  });

  test("added scenes go after the act's own; a new act goes last and is unfolded", () => {
    const base = outline();
    const added = applyRegeneration(base, proposal(base, "addScenes", { scenes: [{ title: "Rescue" }] }, 1)).outline;
    expect(added.acts[1].scenes.map((s) => s.title)).toEqual(["Wreck", "Rescue"]);
    const { outline: grown, expand } = applyRegeneration(base, proposal(base, "addAct", { title: "Aftermath", scenes: [{ title: "Inquest" }] }));
    expect(grown.acts.map((a) => a.title)).toEqual(["Setup", "Storm", "Aftermath"]);
    expect(expand).toBe(2);
  });

  test("the act is found again after the outline was read afresh, by its id", () => {
    const base = outline();
    const pending = proposal(base, "scene", { title: "Squall" }, 0, 1);
    const reread: Outline = JSON.parse(JSON.stringify({ acts: [base.acts[1], base.acts[0]] })) as Outline;
    const { outline: after } = applyRegeneration(reread, pending);
    expect(after.acts[1].scenes[1]).toEqual({ title: "Squall", id: "scene_b" });
    expect(after.acts[0]).toBe(reread.acts[0]);
  });

  test.each([
    ["the act was removed", (o: Outline): Outline => ({ acts: [o.acts[0]] }), 1, 0],
    ["the scene was removed and has no id", (o: Outline): Outline => ({ acts: [o.acts[0], { ...o.acts[1], scenes: [] }] }), 1, 0],
    ["the act was read afresh and has no id", (o: Outline): Outline => JSON.parse(JSON.stringify(o)) as Outline, 1, 0],
  ])("nothing is applied when %s", (_name, change, actIndex, sceneIndex) => {
    const base = outline();
    const pending = proposal(base, "scene", { title: "Squall" }, actIndex, sceneIndex);
    expect(() => applyRegeneration(change(base), pending)).toThrow(TargetGoneError);
  });
});

describe("the prompt", () => {
  test("the outline lines: the edited act marked, scene details joined, acts without blank lines", () => {
    expect(fullOutlineText(outline(), 0)).toBe(
      [
        "Act 1: Setup — The keeper's world ← BEING EDITED",
        "  1.1 Gale — A storm hits | Conflict: The lamp fails",
        "  1.2 Harbour",
        "Act 2: Storm",
        "  2.1 Wreck — Outcome: The ship sinks",
      ].join("\n"),
    );
    expect(actSummaryText(outline().acts[0])).toBe("Setup — The keeper's world\n  1. Gale — A storm hits\n  2. Harbour");
  });

  const blocksOf = (kind: RegenerationKind, notes: string, actIndex = 0, sceneIndex = 0) => {
    const base = outline();
    const [system, user] = regenerationMessages(request(base, kind, actIndex, sceneIndex), base, "Story Title: Tides", notes);
    expect(system.content).toMatch(/^You are an expert story architect who returns structured JSON only\./);
    return user.content.split("\n\n").map((block) => block.split("\n")[0]);
  };

  test.each([
    ["act", ["Story Title: Tides", "FULL OUTLINE:", "ACT BEING REGENERATED (Act 1):", "USER NOTES (optional guidance from the writer):", "TASK:", "HARD RULES ABOUT REPETITION:", "Return JSON in EXACTLY this shape, with no markdown fences or commentary:"]],
    ["scene", ["Story Title: Tides", "FULL OUTLINE:", "ACT CONTEXT (Act 1):", "SCENE BEING REGENERATED (Scene 2 of Act 1):", "USER NOTES (optional guidance from the writer):", "TASK:", "HARD RULES ABOUT REPETITION:", "Return JSON in EXACTLY this shape, with no markdown fences or commentary:"]],
    ["addAct", ["Story Title: Tides", "FULL OUTLINE:", "USER NOTES (optional guidance from the writer):", "TASK:", "HARD RULES ABOUT REPETITION:", "Return JSON in EXACTLY this shape, with no markdown fences or commentary:"]],
    ["addScenes", ["Story Title: Tides", "FULL OUTLINE:", "ACT CONTEXT (Act 1):", "USER NOTES (optional guidance from the writer):", "TASK:", "HARD RULES ABOUT REPETITION:", "Return JSON in EXACTLY this shape, with no markdown fences or commentary:"]],
  ] as const)("%s: the blocks in order", (kind, heads) => {
    expect(blocksOf(kind, "", 0, 1)).toEqual(heads);
  });

  test.each([
    ["act", "  tighten it \n", "tighten it", true],
    ["act", "   ", "(none — use story context to guide)", true],
    ["scene", "", "(none — use story context to guide)", true],
    ["addAct", "", "(none — propose the next logical act)", false],
    ["addScenes", "", "(none — propose scenes that develop the act)", true],
  ] as const)("%s with notes %j", (kind, notes, shown, marked) => {
    const base = outline();
    const text = regenerationMessages(request(base, kind, 0, 1), base, "ctx", notes)[1].content;
    expect(text).toContain(`USER NOTES (optional guidance from the writer):\n${shown}\n\nTASK:`);
    expect(text.includes("← BEING EDITED")).toBe(marked);
  });

  test("the scene block names the scene's present fields; the task counts the scenes asked for", () => {
    const base = outline();
    const scene = regenerationMessages(request(base, "scene", 0, 0), base, "ctx", "")[1].content;
    expect(scene).toContain("SCENE BEING REGENERATED (Scene 1 of Act 1):\nTitle: Gale\nSummary: A storm hits\nConflict: The lamp fails\n\n");
    const one = regenerationMessages({ ...request(base, "addScenes", 1), count: 1 }, base, "ctx", "")[1].content;
    expect(one).toContain("Propose 1 ADDITIONAL scene for this act.");
    expect(regenerationMessages(request(base, "addScenes", 1), base, "ctx", "")[1].content).toContain("Propose 3 ADDITIONAL scenes for this act.");
  });
});

describe("the dialogs' texts", () => {
  test.each([
    ["act", 0, 0, "Regenerate Act 1 — Setup"],
    ["scene", 0, 1, "Regenerate scene — Harbour"],
    ["addAct", 0, 0, "Add a new act with AI"],
    ["addScenes", 1, 0, "Add 3 scenes with AI"],
  ] as const)("%s: %s", (kind, actIndex, sceneIndex, title) => {
    expect(regenerateDialogTexts(request(outline(), kind, actIndex, sceneIndex)).title).toBe(title);
  });

  test("an untitled scene's dialog carries no dash", () => {
    const base: Outline = { acts: [{ title: "A", description: "", scenes: [{ summary: "x" }] }] };
    expect(regenerateDialogTexts(request(base, "scene")).title).toBe("Regenerate scene");
  });

  test("a regenerated act's review: every scene position up to the larger count", () => {
    const base = outline();
    const pending = proposal(base, "act", { title: "Setup", description: "The keeper's world", scenes: [{ title: "Calm", setting: "Shore", pov: "Mara" }] });
    expect(reviewTitle(pending)).toBe("Regenerate Act 1 — Setup");
    expect(reviewFields(pending)).toEqual([
      { label: "Act title", before: "Setup", after: "Setup" },
      { label: "Description", before: "The keeper's world", after: "The keeper's world" },
      { label: "Scene 1", before: "Title: Gale\nSummary: A storm hits\nConflict: The lamp fails", after: "Title: Calm\nSetting: Shore\nPOV: Mara" },
      { label: "Scene 2", before: "Title: Harbour\nPurpose: Meet the town", after: "" },
    ]);
  });

  test("a scene's review shows the seven fields; new scenes show title to outcome only", () => {
    const base = outline();
    const scene = proposal(base, "scene", { title: "Squall", pov: "Tom" });
    expect(reviewFields(scene).map((f) => [f.label, f.before, f.after])).toEqual([
      ["Title", "Gale", "Squall"],
      ["Summary", "A storm hits", ""],
      ["Purpose", "", ""],
      ["Conflict", "The lamp fails", ""],
      ["Outcome", "", ""],
      ["Setting", "", ""],
      ["POV", "", "Tom"],
    ]);
    const added = proposal(base, "addScenes", { scenes: [{ title: "Rescue", outcome: "Saved", setting: "Sea" }] }, 1);
    expect(reviewTitle(added)).toBe("Add 1 scene");
    expect(reviewFields(added)).toEqual([{ label: "New scene 1", before: "", after: "Title: Rescue\nOutcome: Saved" }]);
    const act = proposal(base, "addAct", { title: "Aftermath", scenes: [{ title: "Inquest", pov: "Tom" }] });
    expect(reviewTitle(act)).toBe("Add act — Aftermath");
    expect(reviewFields(act).map((f) => f.label)).toEqual(["New act title", "Description", "Scene 1"]);
    expect(reviewFields(act)[2].after).toBe("Title: Inquest");
  });
});
