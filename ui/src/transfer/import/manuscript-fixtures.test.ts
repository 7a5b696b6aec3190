// Manuscripts written by other programs (see fixtures/README.md), read the way the import dialog
// reads them: each must come in with its chapters, scenes and text as written.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { readManuscriptFile } from "./manuscript-file";
import { planChapterNodes } from "./manuscript-split";

async function plan(name: string, content: BlobPart = readFileSync(join(__dirname, "fixtures", name))) {
  const parsed = await readManuscriptFile(new File([content], name));
  const nodes = planChapterNodes(parsed.chapters);
  const chapters = nodes.filter((n) => n.nodeType === "CHAPTER");
  const scenesOf = (title: string) => {
    const chapter = chapters.find((c) => c.title === title)!;
    const scenes = nodes.filter((n) => n.parentKey === chapter.key).map((n) => n.content ?? "");
    return scenes.length > 0 ? scenes : [chapter.content ?? ""];
  };
  return { parsed, chapters: chapters.map((c) => c.title), scenesOf };
}

/** The chapters of a manuscript, each with the texts of its scenes. */
async function chaptersWithScenes(name: string, content: BlobPart) {
  const { chapters, scenesOf } = await plan(name, content);
  return chapters.map((title) => [title, scenesOf(title)]);
}

const NOTE = "There were eleven boats that year.";

describe("manuscripts made by other programs", () => {
  it.each([
    // name, scenes of Chapter One, a text of its first scene, texts that must be nowhere
    ["novel-pandoc.docx", 3, `counted them twice.\n\n${NOTE}`, ["[1]", "↑", "\\"]],
    ["novel-libreoffice.docx", 2, `She counted the boats twice.\n\n${NOTE}\n\nLine one of the sign\nLine two of the sign`, ["[1]", "↑"]],
    ["novel-pandoc.md", 2, `the boats knocked against the pier like patient animals waiting to be fed. She counted them twice.\n\n${NOTE}`, ["[^1]", "{width", "\\", "---", "media/"]],
    ["novel-utf16.txt", 2, "Жили-были старик со старухой", ["\r", "\ufeff", "ÿþ"]],
  ])("%s comes in with its chapters, scenes and text", async (name, sceneCount, firstSceneText, absent) => {
    const { parsed, chapters, scenesOf } = await plan(name);
    expect(chapters).toEqual(["Chapter One", "Chapter Two"]);
    const scenes = scenesOf("Chapter One");
    expect(scenes).toHaveLength(sceneCount);
    expect(scenes[0]).toContain(firstSceneText);
    for (const text of absent) expect(parsed.rawText).not.toContain(text);
    // A footnote stays in the chapter that cites it: nothing of it reaches the last chapter.
    expect(scenesOf("Chapter Two").join("\n")).not.toMatch(/eleven boats/);
  });

  it("keeps the text around pandoc's syntax as written", async () => {
    const md = await plan("novel-pandoc.md");
    const scenes = md.scenesOf("Chapter One");
    expect(scenes[1]).toContain("#1 on her list was the lighthouse: Мы ждём said the sign");
    // The table's rows stay text of the scene; its dashed borders are no scene breaks.
    expect(scenes[1]).toContain("Heron Old Pell");
    expect(scenes[1]).toContain("By evening the fog had come in from the sea");
    const docx = await plan("novel-pandoc.docx");
    expect(docx.scenesOf("Chapter One")[2]).toMatch(/^By evening the fog/);
  });
});

describe("a Markdown manuscript", () => {
  it.each([
    [
      "metadata at the start is no text; a rule later is a scene break",
      "---\ntitle: Bells\nauthor: Ines\n---\n\n# Chapter One\n\nThe bells rang.\n\n---\n\nThey stopped.\n",
      [["Chapter One", ["The bells rang.", "They stopped."]]],
    ],
    [
      "metadata closed by dots after a byte-order mark",
      "\ufeff---\ntitle: Bells\n...\n\n# Chapter One\n\nThe bells rang.\n",
      [["Chapter One", ["The bells rang."]]],
    ],
    [
      "comments holding \">\" are left out whole",
      "# Chapter One\n\nThe bells rang.\n\n<!--\nnote -> here\n-->\n\nThey <!-- a\n-> b --> stopped.\n",
      [["Chapter One", ["The bells rang.\n\nThey stopped."]]],
    ],
    [
      "comments as pandoc writes them, marked as raw HTML, are left out whole",
      "# Chapter One\n\nThe bells rang.\n\n```{=html}\n<!--\nnote -> here\n-->\n```\n\nThey `<!-- a\n-> b -->`{=html} stopped.\n",
      [["Chapter One", ["The bells rang.\n\nThey stopped."]]],
    ],
    [
      "a lone \"#\" between two scenes is a scene break",
      "# Chapter One\n\nThe bells rang.\n\n#\n\nThey stopped.\n",
      [["Chapter One", ["The bells rang.", "They stopped."]]],
    ],
    [
      "metadata with a list and a blank line is no text",
      "---\ntitle: The Quay\nauthor: A. Writer\n\ntags:\n  - sea\n  - bells\n---\n\n# Chapter One\n\nThe bells rang.\n",
      [["Chapter One", ["The bells rang."]]],
    ],
    [
      "an opening rule before a heading is a scene break, not metadata",
      "---\n# Chapter One\n\nThe bells rang at dawn.\n\n---\n\nThey stopped at noon.\n\n# Chapter Two\n\nSilence fell over the quay.\n",
      [
        ["Chapter One", ["The bells rang at dawn.", "They stopped at noon."]],
        ["Chapter Two", ["Silence fell over the quay."]],
      ],
    ],
    [
      "an opening rule before prose is a scene break, and a book without headings is one chapter",
      "---\nThe storm came in the night, and nobody slept.\n\n---\n\nMorning found the harbour empty.\n",
      [["Chapter 1", ["The storm came in the night, and nobody slept.", "Morning found the harbour empty."]]],
    ],
    [
      "a sentence among key lines makes the block text",
      "---\ntitle: The Quay\nThe bells rang at dawn.\n\n---\n\n# Chapter One\n\nThey stopped at noon.\n",
      [
        ["Opening pages", ["title: The Quay The bells rang at dawn."]],
        ["Chapter One", ["They stopped at noon."]],
      ],
    ],
    [
      "a list item set back from its key's list is no YAML, so the block is text",
      "---\ntitle: The Quay\nauthor: A. Writer\n\ntags:\n  - sea\n- bells\n---\n\n# Chapter One\n\nThe bells rang.\n",
      [
        ["Opening pages", ["title: The Quay author: A. Writer\n\ntags:\n\n• sea\n• bells"]],
        ["Chapter One", ["The bells rang."]],
      ],
    ],
    [
      "lines of dialogue between two rules are scenes, not metadata",
      "---\nAnna: Where were you? I said: come home.\nBen: Out. By the water.\n---\n\nThe bells rang.\n",
      [["Chapter 1", ["Anna: Where were you? I said: come home. Ben: Out. By the water.", "The bells rang."]]],
    ],
    [
      "a line of quoted dialogue between two rules is a scene, not metadata",
      '---\nAnna: "Where were you?" she asked.\n---\n\nThe bells rang.\n',
      [["Chapter 1", ['Anna: "Where were you?" she asked.', "The bells rang."]]],
    ],
    [
      "a key-like line before a list is a scene, not metadata",
      "---\nTime: midnight\n- Anna ran.\n- Ben stayed by the boats.\n---\n\nThe bells rang.\n",
      [["Chapter 1", ["Time: midnight\n\n• Anna ran.\n• Ben stayed by the boats.", "The bells rang."]]],
    ],
    [
      "metadata with a comment among its keys is no text",
      "---\nlayout: post\n# first drafted on the ferry\ntitle: Bells\n---\n\n# Chapter One\n\nThe bells rang.\n",
      [["Chapter One", ["The bells rang."]]],
    ],
    [
      "metadata with an accented key is no text",
      "---\nTíempo: medianoche\n---\n\n# Capítulo uno\n\nSonaron las campanas.\n",
      [["Capítulo uno", ["Sonaron las campanas."]]],
    ],
  ])("%s", async (_name, md, expected) => {
    expect(await chaptersWithScenes("book.md", md)).toEqual(expected);
  });
});
