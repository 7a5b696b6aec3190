import { describe, expect, test } from "vitest";
import type { OutlineScene } from "../../../lib/outline/outline";
import type { Outline } from "./outline-model";
import { OVERLAP_THRESHOLD, outlineWarnings, overlappingPairs, overlapRatio, sceneWords } from "./outline-warnings";

const outline = (...acts: Array<[string, OutlineScene[]]>): Outline => ({
  acts: acts.map(([title, scenes]) => ({ title, description: "", scenes })),
});

// Twenty words of their own for a scene; `shared` of them taken from the common pool.
const pool = Array.from({ length: 20 }, (_, i) => `common${i}`);
const ownWords = (prefix: string, shared: number, total = 20) =>
  [...pool.slice(0, shared), ...Array.from({ length: total - shared }, (_, i) => `${prefix}word${i}`)].join(" ");

describe("outlineWarnings", () => {
  test("titles that differ only in case and spaces give one duplicate warning naming the first", () => {
    const warnings = outlineWarnings(outline(["A", [{ title: "  The Storm " }, { title: "Calm" }]], ["B", [{ title: "the storm" }]]));
    expect(warnings).toEqual([
      {
        id: "duplicate_scene_title:the storm",
        message: '2 scenes share the title "The Storm"',
        detail: 'Rename so each scene has a unique title — "The Storm (Part 2)" or similar.',
      },
    ]);
  });

  test("untitled scenes and empty acts, in that order, after the duplicates", () => {
    const warnings = outlineWarnings(
      outline(["One", [{ title: "X" }, { title: "   " }]], ["  ", []], ["Three", [{ title: "x" }, {}]]),
    );
    expect(warnings.map((w) => [w.id, w.message])).toEqual([
      ["duplicate_scene_title:x", '2 scenes share the title "X"'],
      ["empty_scene_title:0:1", "Scene 2 in Act 1 has no title"],
      ["empty_scene_title:2:1", "Scene 2 in Act 3 has no title"],
      ["empty_act:1", "Act 2 has no scenes"],
    ]);
    expect(warnings[3].detail).toBe("Add scenes manually or click 'Add scenes with AI' on the act footer.");
    expect(warnings[1].detail).toBe("Open the scene editor and give it a title — even a working name helps the AI.");
  });

  test.each([
    ["exactly at 0.45 (9 of 20 words shared)", ownWords("a", 9), ownWords("b", 9), 45],
    ["just under (8 of 20)", ownWords("a", 8), ownWords("b", 8), null],
    ["measured against the smaller set (8 of 10, the other has 20)", ownWords("a", 8, 10), ownWords("b", 8), 80],
    ["identical but with only 7 words each", ownWords("a", 7, 7), ownWords("b", 7, 7), null],
  ])("overlap %s", (_name, first, second, percent) => {
    // Titles of two letters add no word of their own.
    const warnings = outlineWarnings(outline(["One", [{ title: "Up", summary: first }]], ["Two", [{ title: "On", summary: second }]]));
    const overlap = warnings.filter((w) => w.id.startsWith("overlapping_scenes"));
    if (percent === null) expect(overlap).toEqual([]);
    else
      expect(overlap).toEqual([
        {
          id: "overlapping_scenes:0:0:1:0",
          message: `"Up" (Act 1) and "On" (Act 2) appear to describe the same events (${percent}% overlap)`,
          detail: "If one is a retelling of the other, delete or rework one of them before drafting.",
        },
      ]);
  });

  test("an untitled scene in an overlap is named by its number", () => {
    const text = ownWords("a", 20);
    const warnings = outlineWarnings(outline(["One", [{ title: "Named" }, { summary: text }, { conflict: text }]]));
    expect(warnings.find((w) => w.id === "overlapping_scenes:0:1:0:2")?.message).toBe(
      '"Scene 2" (Act 1) and "Scene 3" (Act 1) appear to describe the same events (100% overlap)',
    );
  });

  test("every pair of 60 scenes is checked, in order, as by comparing each pair in turn", () => {
    // Four acts of 15 scenes sharing 0 to 19 of the common words: some pairs overlap, some do not.
    const acts = Array.from({ length: 4 }, (_, a): [string, OutlineScene[]] => [
      `Act ${a + 1}`,
      Array.from({ length: 15 }, (_, s) => ({ title: `S${a}x${s}`, summary: ownWords(`a${a}s${s}`, (a * 15 + s * 7) % 20) })),
    ]);
    const entries = acts.flatMap(([, scenes], a) => scenes.map((scene, s) => ({ a, s, words: sceneWords(scene) })));
    const expected: string[] = [];
    for (let i = 0; i < entries.length; i += 1) {
      for (let j = i + 1; j < entries.length; j += 1) {
        const ratio = overlapRatio(entries[i].words, entries[j].words);
        if (ratio >= OVERLAP_THRESHOLD) expected.push(`overlapping_scenes:${entries[i].a}:${entries[i].s}:${entries[j].a}:${entries[j].s} ${Math.round(ratio * 100)}%`);
      }
    }
    const found = outlineWarnings(outline(...acts))
      .filter((w) => w.id.startsWith("overlapping_scenes"))
      .map((w) => `${w.id} ${/\((\d+%) overlap\)/.exec(w.message)?.[1]}`);
    expect(expected.length).toBeGreaterThan(100);
    expect(found).toEqual(expected);
  });

  test.each([
    ["no sets", [], []],
    ["sets sharing no word", [["a", "b"], ["c", "d"]], []],
    ["a set and its copy", [["a", "b"], ["a", "b"]], [[0, 1, 1]]],
    ["a word shared by three sets, pairs in order", [["a", "x"], ["a", "y"], ["a", "z"]], [[0, 1, 0.5], [0, 2, 0.5], [1, 2, 0.5]]],
    ["an empty set beside others", [[], ["a"], ["a"]], [[1, 2, 1]]],
  ])("overlappingPairs: %s", (_name, sets, pairs) => {
    expect(overlappingPairs(sets.map((words) => new Set(words)))).toEqual(pairs);
  });

  test("dismissed warnings are left out", () => {
    const o = outline(["One", []], ["Two", []]);
    expect(outlineWarnings(o, new Set(["empty_act:0"])).map((w) => w.id)).toEqual(["empty_act:1"]);
  });
});

describe("sceneWords", () => {
  test("title, summary, conflict and outcome; lower case; short words and stop words out; apostrophes kept", () => {
    const words = sceneWords({
      title: "The Keeper's Door",
      summary: "She opens it, and THEY run!",
      conflict: "an ox",
      outcome: "Storm-tossed 1999",
      purpose: "ignored words here",
    });
    expect([...words].sort()).toEqual(["1999", "door", "keeper's", "opens", "run", "storm", "tossed"]);
    expect(overlapRatio(new Set(), words)).toBe(0);
  });
});
