// Writes every export of a small fixture book (non-ASCII text, book data, an outline, a part with
// chapters and scenes, characters) into the folder given as the first argument, with the same
// builders and writers the Exports tab uses. Run by scripts/check-exports.sh through vite-node.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Character, CharacterRelationship } from "../src/core/records/characters";
import type { Chapter } from "../src/core/records/chapters";
import type { Project } from "../src/core/records/projects";
import { backupText, buildProjectBackup } from "../src/lib/project-backup";
import { buildDocx } from "../src/pages/project/exports/docx-writer";
import { buildEpub } from "../src/pages/project/exports/epub-writer";
import {
  buildCharactersDocument,
  buildManuscriptDocument,
  buildOutlineDocument,
  exportMeta,
  PRESET_KEYS,
  type ExportDocument,
} from "../src/pages/project/exports/export-document";
import { buildPdf } from "../src/pages/project/exports/pdf-writer";
import { buildPlainText } from "../src/pages/project/exports/text-writer";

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
  node("Kapitel Zwei", "CHAPTER", "Erster Teil", "## Später\nAm Abend kam der Regen. 雨が降った。"),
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
  await save(`${kind}.pdf`, buildPdf(doc, meta));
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
