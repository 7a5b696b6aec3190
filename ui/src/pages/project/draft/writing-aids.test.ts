import { describe, expect, it } from "vitest";
import {
  crutchKeys,
  monotoneRhythm,
  namesToIgnore,
  overusedWords,
  paragraphCount,
  readHintState,
  readingTime,
  RHYTHM_KEYS,
  storeDismissed,
  storeHidden,
  typewriterScrollTop,
} from "./writing-aids";

const filler = (n: number) => Array.from({ length: n }, (_, i) => `w${i}x`).join(" ");

describe("overusedWords", () => {
  it("looks at nothing below 500 words and at 500 words runs", () => {
    const lanterns = Array(12).fill("lantern").join(" ");
    expect(overusedWords(`${lanterns} ${filler(487)}`, new Set())).toEqual([]);
    expect(overusedWords(`${lanterns} ${filler(488)}`, new Set())).toEqual([{ word: "lantern", count: 12 }]);
  });

  it("flags 10 uses, not 9, skips stop words, short words and names, keeps first-seen order on ties", () => {
    const text = [
      Array(10).fill("shadow").join(" "),
      Array(10).fill("amber").join(" "),
      Array(9).fill("nearly").join(" "),
      Array(15).fill("really").join(" "),
      Array(15).fill("ox").join(" "),
      Array(12).fill("Mara").join(" "),
      Array(12).fill("Foxy").join(" "),
      Array(11).fill("glass").join(" "),
      filler(450),
    ].join(" ");
    const ignore = namesToIgnore([{ coreInfo: { fullName: "Mara Voss", aliases: "The Fox, Foxy" } }]);
    expect(overusedWords(text, ignore)).toEqual([
      { word: "glass", count: 11 },
      { word: "shadow", count: 10 },
      { word: "amber", count: 10 },
    ]);
  });

  it("reads names from both profile forms", () => {
    expect([...namesToIgnore([{ name: "Old Tom!" }, { coreInfo: { fullName: "Ada", aliases: "Lady A,\nCountess" } }, null])]).toEqual([
      "old",
      "tom",
      "ada",
      "lady",
      "a",
      "countess",
    ]);
  });
});

const sentences = (lengths: number[]) => lengths.map((n) => `${filler(n)}.`).join(" ");

describe("monotoneRhythm", () => {
  it.each([
    ["8 even sentences of 63 words", sentences(Array(8).fill(63)), true],
    ["7 even sentences of 72 words", sentences(Array(7).fill(72)), false],
    ["varied lengths", sentences([5, 120, 10, 90, 20, 100, 40, 130]), false],
    ["under 500 words", sentences(Array(8).fill(60)), false],
  ])("%s", (_name, text, flagged) => {
    expect(monotoneRhythm(text) !== null).toBe(flagged);
  });
});

class MemoryStorage implements Storage {
  map = new Map<string, string>();
  get length() {
    return this.map.size;
  }
  clear() {
    this.map.clear();
  }
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  key(i: number) {
    return [...this.map.keys()][i] ?? null;
  }
  removeItem(key: string) {
    this.map.delete(key);
  }
  setItem(key: string, value: string) {
    this.map.set(key, value);
  }
}
class BrokenStorage extends MemoryStorage {
  getItem(): string | null {
    throw new Error("denied");
  }
  setItem() {
    throw new Error("denied");
  }
}

describe("hint storage", () => {
  it("uses the project's crutch keys and the shared rhythm keys", () => {
    const session = new MemoryStorage();
    const lasting = new MemoryStorage();
    storeDismissed(crutchKeys("p1"), session, ["n1"]);
    storeHidden(crutchKeys("p1"), lasting);
    storeHidden(RHYTHM_KEYS, lasting);
    expect(session.map).toEqual(new Map([["tallowind:crutch-gutter-dismissed:p1", '["n1"]']]));
    expect([...lasting.map.keys()]).toEqual(["tallowind:crutch-gutter-hidden:p1", "tallowind:rhythm-gutter-hidden:"]);
    expect(readHintState(crutchKeys("p2"), session, lasting)).toEqual({ dismissed: [], hidden: false });
    expect(readHintState(crutchKeys("p1"), session, lasting)).toEqual({ dismissed: ["n1"], hidden: true });
  });

  it("reads a failing or garbled storage as nothing dismissed and not hidden", () => {
    const broken = new BrokenStorage();
    expect(readHintState(RHYTHM_KEYS, broken, broken)).toEqual({ dismissed: [], hidden: false });
    expect(() => storeDismissed(RHYTHM_KEYS, broken, ["x"])).not.toThrow();
    const garbled = new MemoryStorage();
    garbled.setItem(RHYTHM_KEYS.dismissed, "{not json");
    expect(readHintState(RHYTHM_KEYS, garbled, garbled).dismissed).toEqual([]);
  });
});

describe("inspector figures", () => {
  it.each([
    [0, "~1 min"],
    [100, "~1 min"],
    [1000, "~4 min"],
    [625, "~3 min"],
  ])("reading time of %s words is %s", (words, text) => {
    expect(readingTime(words)).toBe(text);
  });
  it.each([
    ["", 0],
    ["one", 1],
    ["one\n\ntwo\n \nthree", 3],
    ["one\ntwo", 1],
  ])("paragraphs of %j: %s", (text, count) => {
    expect(paragraphCount(text)).toBe(count);
  });
});

describe("typewriterScrollTop", () => {
  it("puts the caret's line at mid-height and never above the top", () => {
    const text = Array(10).fill("line").join("\n");
    // 10 lines of 20 px; the caret on line 7 (index 6): 120 - 100.
    expect(typewriterScrollTop(text, text.indexOf("line", 30), 200, 200)).toBe(20);
    expect(typewriterScrollTop(text, 0, 200, 200)).toBe(0);
  });
});
