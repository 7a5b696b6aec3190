import { describe, expect, it } from "vitest";

import {
  chapterTitleFromMarker,
  planChapterNodes,
  readNumberedHeading,
  splitIntoChapters,
  splitIntoScenes,
} from "./manuscript-split";

const words = (n: number, word = "word") => Array.from({ length: n }, () => word).join(" ");
const page = words(300);

const titles = (text: string, known: string[] = []) => splitIntoChapters(text, known).map((p) => p.title);

describe("splitIntoChapters", () => {
  it("gives one chapter holding the whole text when there is no heading", () => {
    const text = "It was late.\tThe  lamps burned.\r\nNobody came.";
    expect(splitIntoChapters(text)).toEqual([
      { title: "Chapter 1", content: "It was late.\tThe  lamps burned.\nNobody came.", kind: "chapter" },
    ]);
  });

  it.each([
    ["chapter words and numbers", ["Chapter One", "CHAPTER 2: The Storm", "Ch. 3"], ["Chapter One", "CHAPTER 2: The Storm", "Ch. 3"]],
    ["markdown headings", ["# Chapter 1", "## Chapter 2"], ["Chapter 1", "Chapter 2"]],
    ["bare numbers", ["1", "2", "3"], ["Chapter 1", "Chapter 2", "Chapter 3"]],
    ["roman numerals with titles", ["I. Arrival", "II. Departure"], ["I. Arrival", "II. Departure"]],
    ["number words", ["One", "Two", "Three"], ["Chapter One", "Chapter Two", "Chapter Three"]],
    ["sections", ["Prologue", "Chapter 1", "Epilogue"], ["Prologue", "Chapter 1", "Epilogue"]],
    ["lines 1, 2 and 5 (5 out of sequence)", ["1", "2", "5"], ["Chapter 1", "Chapter 2"]],
  ])("finds %s", (_name, headings, expected) => {
    const text = headings.map((h) => `${h}\n${page}\n`).join("\n");
    expect(titles(text)).toEqual(expected);
  });

  it("numbers chapter headings and keeps their kinds", () => {
    const text = ["Part One", page, "Chapter 1", page, "Interlude", page].join("\n");
    expect(splitIntoChapters(text).map((p) => p.kind)).toEqual(["part", "chapter", "section"]);
  });

  it("drops a table of contents and keeps the title page as the opening", () => {
    const toc = Array.from({ length: 20 }, (_, i) => `Chapter ${i + 1}`).join("\n");
    const body = [1, 2, 3].map((n) => `Chapter ${n}\n${page}`).join("\n\n");
    const pieces = splitIntoChapters(`THE HARBOUR\nby A. Writer\n\nContents\n${toc}\n\n${body}`);
    expect(pieces.map((p) => p.title)).toEqual(["Opening pages", "Chapter 1", "Chapter 2", "Chapter 3"]);
    expect(pieces[0].content).toContain("Chapter 20");
    expect(pieces[1].content).toBe(page);
  });

  it("drops a short echo of a later heading", () => {
    const text = ["Prologue", "A short note.", "Chapter 1", page, "Prologue", page].join("\n");
    expect(titles(text)).toEqual(["Opening pages", "Chapter 1", "Prologue"]);
  });

  it("treats a numbered list as no chapters", () => {
    const text = ["1. First thing", words(10), "2. Second thing", words(10), "3. Third thing", words(10)].join("\n");
    expect(titles(text)).toEqual(["Chapter 1"]);
  });

  it("drops bare page numbers in quantity", () => {
    const text = Array.from({ length: 40 }, (_, i) => `${words(100)}\n${i + 1}`).join("\n");
    expect(titles(text)).toEqual(["Chapter 1"]);
  });

  it("uses headings the file marked, whatever their words", () => {
    const text = ["The Long Night", page, "Morning", page].join("\n");
    expect(titles(text, ["the long night", "MORNING"])).toEqual(["The Long Night", "Morning"]);
  });

  it("cuts a long book at plain titles", () => {
    const chapter = (title: string) => `${title}\n${words(3000, "text")}`;
    const names = ["The Long Night", "Harbour Lights", "A Storm from the West", "Low Tide", "The Keeper"];
    const text = Array.from({ length: 20 }, (_, i) => chapter(`${names[i % 5]} ${i + 1}`)).join("\n\n");
    const result = titles(text);
    expect(result).toHaveLength(20);
    expect(result[2]).toBe("A Storm from the West 3");
  });

  it("is not fooled by the pronoun on its own line", () => {
    const text = ["I", page, "I.", page].join("\n");
    expect(titles(text)).toEqual(["Opening pages", "Chapter I"]);
  });
});

describe("readNumberedHeading", () => {
  it.each([
    ["12", { number: 12, lone: true }],
    ["12.", { number: 12, lone: true }],
    ["3: The Storm", { number: 3, lone: false }],
    ["IV", { number: 4, lone: false }],
    ["XIV. Home", { number: 14, lone: false }],
    ["Twenty-one", { number: 21, lone: false }],
    ["I", null],
    ["I.", { number: 1, lone: false }],
    ["twenty-one", null],
    ["3. the storm", null],
    ["3: The storm ended.", null],
    ["1234", null],
  ])("%s", (marker, expected) => {
    expect(readNumberedHeading(marker)).toEqual(expected);
  });
});

describe("chapterTitleFromMarker", () => {
  it.each([
    ["12", "Chapter 12"],
    ["XIV.", "Chapter XIV"],
    ["twenty-one", "Chapter Twenty-one"],
    ["## the storm:", "The storm"],
    ["CHAPTER 2: The Storm", "CHAPTER 2: The Storm"],
    ["xiv", "Xiv"],
  ])("%s gives %s", (marker, title) => {
    expect(chapterTitleFromMarker(marker)).toBe(title);
  });
});

describe("splitIntoScenes", () => {
  it.each([
    ["asterisks with spaces", "One.\n* * *\nTwo.", ["One.", "Two."]],
    ["dashes", "One.\n---\nTwo.", ["One.", "Two."]],
    ["hashes", "One.\n  #  \nTwo.", ["One.", "Two."]],
    ["tildes", "One.\n~~~\nTwo.", ["One.", "Two."]],
    ["single symbols", "One.\n⁂\nTwo.\n§\nThree.", ["One.", "Two.", "Three."]],
    ["bullets", "One.\n• • •\nTwo.", ["One.", "Two."]],
    ["three empty lines", "One.\n\n\n\nTwo.", ["One.", "Two."]],
    ["two empty lines are no break", "One.\n\n\nTwo.", ["One.\n\n\nTwo."]],
    ["two asterisks are no break", "One.\n**\nTwo.", ["One.\n**\nTwo."]],
    ["a break right after a break stays text", "One.\n***\n***\nTwo.", ["One.", "***\nTwo."]],
    ["only breaks", "***", ["***"]],
    ["blank", "  \n ", []],
    ["a NUL in the text is no break", "One\u0000two.\n* * *\nThree.", ["One\u0000two.", "Three."]],
    ["a private-use character in the text is no break", "One\ue000two.\n* * *\nThree.", ["One\ue000two.", "Three."]],
  ])("%s", (_name, content, scenes) => {
    expect(splitIntoScenes(content)).toEqual(scenes);
  });
});

describe("planChapterNodes", () => {
  it("plans parts, chapters and scenes with keys by position", () => {
    const nodes = planChapterNodes([
      { title: "Opening pages", content: "Title page", kind: "opening" },
      { title: "Part One", content: "", kind: "part" },
      { title: "Chapter 1", content: "One.\n* * *\nTwo.", kind: "chapter" },
      { title: "Chapter 2", content: "Plain.", kind: "chapter" },
      { title: "Epilogue", content: "", kind: "section" },
    ]);
    expect(nodes.map((n) => [n.key, n.parentKey, n.nodeType, n.title, n.content, n.sortOrder])).toEqual([
      ["n0", null, "CHAPTER", "Opening pages", "Title page", 0],
      ["n1", null, "PART", "Part One", undefined, 1],
      ["n2", "n1", "CHAPTER", "Chapter 1", "", 0],
      ["n3", "n2", "SCENE", "Scene 1", "One.", 0],
      ["n4", "n2", "SCENE", "Scene 2", "Two.", 1],
      ["n5", "n1", "CHAPTER", "Chapter 2", "Plain.", 1],
      ["n6", null, "CHAPTER", "Epilogue", "", 2],
    ]);
  });

  it("gives a part with text of its own a chapter of that text", () => {
    const nodes = planChapterNodes([{ title: "Part Two", content: "Before the chapters.", kind: "part" }]);
    expect(nodes.map((n) => [n.nodeType, n.parentKey, n.title, n.content])).toEqual([
      ["PART", null, "Part Two", undefined],
      ["CHAPTER", "n0", "Part Two", "Before the chapters."],
    ]);
  });
});
