// Writes every export of a small fixture book (non-ASCII text, book data, an outline, a part with
// chapters and scenes, characters) into the folder given as the first argument, with the same
// builders and writers the Exports tab uses. Run by scripts/check-exports.sh through vite-node.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Character, CharacterRelationship } from "../src/core/records/characters";
import type { Chapter } from "../src/core/records/chapters";
import type { Project } from "../src/core/records/projects";
import { backupText, buildProjectBackup } from "../src/transfer/export/project-backup";
import { buildDocx } from "../src/transfer/export/docx-writer";
import { buildEpub } from "../src/transfer/export/epub-writer";
import {
  buildCharactersDocument,
  buildManuscriptDocument,
  buildOutlineDocument,
  exportMeta,
  PRESET_KEYS,
  type ExportDocument,
} from "../src/transfer/export/export-document";
import { ExportRefused } from "../src/transfer/export/export-document";
import type { PdfFontLoader } from "../src/transfer/export/pdf-fonts";
import { buildPdf } from "../src/transfer/export/pdf-writer";
import { buildPlainText } from "../src/transfer/export/text-writer";

const out = process.argv[2];
if (!out) throw new Error("usage: export-samples.ts <folder>");
mkdirSync(out, { recursive: true });

const stamp = "2024-05-01T12:00:00.000Z";
const project: Project = {
  id: "p",
  title: "Zoë's Brücke: Ein Roman",
  idea: "Eine Brücke über den Fluss.",
  style: null,
  outline: {
    acts: [
      { id: "act_1", title: "Aufbruch", description: "Der Anfang.", scenes: [{ id: "scene_1", title: "Am Ufer", summary: "Sie wartet.", pov: "Zoë" }] },
      { id: "act_2", title: "", description: "", chapters: [{ id: "scene_2", title: "", summary: "Die Brücke fällt." }] },
    ],
  },
  provider: "ollama",
  ollamaModel: null,
  milestones: null,
  author: "Zoë Ångström",
  publisher: "Kleiner Verlag & Söhne",
  frontMatter: "Für meine Schwester.",
  acknowledgements: "Danke an alle, die gelesen haben.",
  deletedAt: null,
  selectedCharacterId: null,
  consistencyDismissals: [],
  seriesId: null,
  createdAt: stamp,
  updatedAt: stamp,
};

let order = 0;
const node = (id: string, nodeType: string, parentId: string | null, content: string | null): Chapter => ({
  id,
  projectId: "p",
  title: id,
  content,
  sceneRef: null,
  sortOrder: order++,
  nodeType,
  parentId,
  collapsed: false,
  outlineActId: null,
  outlineSceneId: null,
  createdAt: stamp,
  updatedAt: stamp,
});
const chapters = [
  node("Erster Teil", "PART", null, null),
  node("Kapitel Eins", "CHAPTER", "Erster Teil", "Der Morgen war kalt.\n\n* * *\n\nÜber der Stadt lag Nebel\u0007."),
  node("Szene am Fluss", "SCENE", "Kapitel Eins", "Das Wasser rauschte — laut & <schnell>."),
  node("Kapitel Zwei", "CHAPTER", "Erster Teil", "## Später\nAm Abend kam der Regen. 雨が降った。\n\nМы ждём рассвета → Ελπίδα.\n\nהפרדס שקט בלילה, 1948."),
  node("Leerer Ordner", "FOLDER", null, null),
  node("Epilog", "CHAPTER", null, "Ende."),
];
const character = (id: string, fullName: string): Character => ({
  id,
  projectId: "p",
  payload: { coreInfo: { fullName, profession: "Fährfrau" } },
  seriesId: null,
  sortOrder: 0,
  groupName: null,
  createdAt: stamp,
  updatedAt: stamp,
});
const characters = [character("a", "Zoë Brand"), character("b", "Jan Øster")];
const relationships: CharacterRelationship[] = [
  { id: "r", projectId: "p", characterId1: "a", characterId2: "b", type: "FAMILY", description: "Geschwister", dynamics: null, history: null, createdAt: stamp, updatedAt: stamp },
];

const meta = exportMeta(project);
// The fonts a PDF embeds for text beyond Helvetica, read from the interface's assets.
const fontFolder = join(dirname(fileURLToPath(import.meta.url)), "../src/transfer/export/fonts");
const loadFonts: PdfFontLoader = async () => ({
  normal: readFileSync(join(fontFolder, "DejaVuSans.ttf")),
  bold: readFileSync(join(fontFolder, "DejaVuSans-Bold.ttf")),
  italic: readFileSync(join(fontFolder, "DejaVuSans-Oblique.ttf")),
});
// No font the PDF carries shows Japanese: the manuscript's PDF is refused with a text, which is
// kept beside the files, and the PDF is made of the manuscript without that sentence.
const withoutJapanese = chapters.map((c) => ({ ...c, content: c.content?.replace(" 雨が降った。", "") ?? null }));
const documents: Array<[string, ExportDocument]> = [
  ["outline", buildOutlineDocument(project)],
  ["manuscript", buildManuscriptDocument(project, chapters)],
  ["characters", buildCharactersDocument(project, characters, relationships)],
  ["empty", buildManuscriptDocument(project, [node("Nur Ordner", "FOLDER", null, null)])],
];

const save = async (name: string, file: Blob | string) => {
  const bytes = typeof file === "string" ? Buffer.from(file, "utf8") : Buffer.from(await file.arrayBuffer());
  writeFileSync(join(out, name), bytes);
};

for (const [kind, doc] of documents) {
  if (kind === "empty") {
    await save("empty_manuscript.epub", await buildEpub(doc, {}));
    continue;
  }
  if (kind === "manuscript") {
    const refusal = await buildPdf(doc, meta, loadFonts).then(
      () => "written",
      (error: unknown) => (error instanceof ExportRefused ? error.message : `failed: ${String(error)}`),
    );
    await save("manuscript_pdf_refusal.txt", refusal);
    await save("manuscript.pdf", await buildPdf(buildManuscriptDocument(project, withoutJapanese), meta, loadFonts));
  } else {
    await save(`${kind}.pdf`, await buildPdf(doc, meta, loadFonts));
  }
  await save(`${kind}.txt`, buildPlainText(doc, meta));
  if (kind === "manuscript") {
    await save("manuscript.epub", await buildEpub(doc, meta));
    for (const key of PRESET_KEYS) await save(`manuscript_${key}.docx`, await buildDocx(doc, key, meta));
  } else {
    await save(`${kind}.docx`, await buildDocx(doc, "standard", meta));
  }
}
await save(
  "backup.json",
  backupText(buildProjectBackup({ project, chapters, characters, consistency: [], worldbuilding: [], relationships, timeline: [], compass: null })),
);
console.log(`export samples written to ${out}`);
