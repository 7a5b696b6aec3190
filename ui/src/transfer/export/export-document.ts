// The neutral document every export writer takes, the three builders that make it from a project's
// records, the manuscript presets of the Word writer, and the names of the files.
import type { Character, CharacterRelationship } from "../../core/records/characters";
import type { Project } from "../../core/records/projects";
import { buildBinderTree, type BinderTreeEntry, type Chapter } from "../../lib/binder-tree";
import { characterProfileFields, normalizeCharacterProfile } from "../../lib/character-template";
import { relationshipLabel } from "../../lib/relationships";

export interface ExportSubsection {
  heading: string;
  content: string;
}

export interface ExportSection {
  heading: string;
  /** Paragraphs separated by a blank line. */
  content: string;
  subsections?: ExportSubsection[];
}

export interface ExportDocument {
  title: string;
  sections: ExportSection[];
  footer?: string;
}

/** The book data every writer prints; a field is left out when the project has no value. */
export interface ExportMeta {
  author?: string;
  publisher?: string;
  frontMatter?: string;
  acknowledgements?: string;
}

export const EXPORT_FOOTER = "Exported from Tallowind Desktop";

/** A writer's refusal to write a file, in words for the writer; the export shows it as it stands. */
export class ExportRefused extends Error {}

export type PresetKey = "standard" | "beta" | "editor" | "submission";

/** Sizes in half-points; spacing, indents and margins in twentieths of a point; line in 240ths. */
export interface ManuscriptPreset {
  label: string;
  description: string;
  font: string;
  fontSize: number;
  lineSpacing: number;
  spaceAfter: number;
  firstLineIndent: number;
  titlePage: boolean;
  margins: { top: number; bottom: number; left: number; right: number };
}

export const manuscriptPresets: Readonly<Record<PresetKey, ManuscriptPreset>> = {
  standard: {
    label: "Standard",
    description: "12pt Times New Roman, 1.15 spacing",
    font: "Times New Roman",
    fontSize: 24,
    lineSpacing: 276,
    spaceAfter: 120,
    firstLineIndent: 720,
    titlePage: true,
    margins: { top: 1440, bottom: 1440, left: 1440, right: 1440 },
  },
  beta: {
    label: "Beta Reader",
    description: "11pt Arial, single spacing, compact",
    font: "Arial",
    fontSize: 22,
    lineSpacing: 240,
    spaceAfter: 100,
    firstLineIndent: 360,
    titlePage: false,
    margins: { top: 1080, bottom: 1080, left: 1080, right: 1080 },
  },
  editor: {
    label: "Editor",
    description: "12pt Courier New, 1.5 spacing, wide left margin",
    font: "Courier New",
    fontSize: 24,
    lineSpacing: 360,
    spaceAfter: 200,
    firstLineIndent: 720,
    titlePage: true,
    margins: { top: 1440, bottom: 1440, left: 1800, right: 1440 },
  },
  submission: {
    label: "Submission",
    description: "12pt Courier New, double spacing, industry standard",
    font: "Courier New",
    fontSize: 24,
    lineSpacing: 480,
    spaceAfter: 0,
    firstLineIndent: 720,
    titlePage: true,
    margins: { top: 1440, bottom: 1440, left: 1440, right: 1440 },
  },
};

export const PRESET_KEYS = Object.keys(manuscriptPresets) as PresetKey[];

/** The title as a file-name stem: every character but an ASCII letter or digit made "_", lower case. */
export function exportFileStem(title: string | null | undefined): string {
  return (title || "tallowind").replace(/[^A-Za-z0-9]/gu, "_").toLowerCase();
}

export type ExportKind = "outline" | "manuscript" | "characters";
export type ExportFormat = "docx" | "pdf" | "epub" | "txt";

export function exportFileName(title: string | null | undefined, kind: ExportKind, format: ExportFormat): string {
  return `${exportFileStem(title)}_${kind}.${format}`;
}

export function exportMeta(project: Pick<Project, "author" | "publisher" | "frontMatter" | "acknowledgements">): ExportMeta {
  const meta: ExportMeta = {};
  if (project.author) meta.author = project.author;
  if (project.publisher) meta.publisher = project.publisher;
  if (project.frontMatter) meta.frontMatter = project.frontMatter;
  if (project.acknowledgements) meta.acknowledgements = project.acknowledgements;
  return meta;
}

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const str = (o: Obj, key: string): string => (typeof o[key] === "string" ? (o[key] as string) : "");

/** The outline's acts (an empty list when the project has none). */
export function outlineActs(outline: unknown): Obj[] {
  if (!isObj(outline) || !Array.isArray(outline.acts)) return [];
  return outline.acts.filter(isObj);
}

/** An act's scenes: its `scenes` list, else its `chapters` list. */
export function actScenes(act: Obj): Obj[] {
  const list = Array.isArray(act.scenes) ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
  return list.filter(isObj);
}

export function buildOutlineDocument(project: Pick<Project, "title" | "outline">): ExportDocument {
  const sections = outlineActs(project.outline).map((act, actIndex): ExportSection => ({
    heading: str(act, "title") || `Act ${actIndex + 1}`,
    content: str(act, "description"),
    subsections: actScenes(act).map((scene, sceneIndex) => {
      const lines: string[] = [];
      const add = (prefix: string, key: string) => {
        const value = str(scene, key);
        if (value) lines.push(prefix + value);
      };
      add("", "summary");
      add("Purpose: ", "purpose");
      add("Setting: ", "setting");
      add("POV: ", "pov");
      add("Conflict: ", "conflict");
      add("Outcome: ", "outcome");
      const target = str(scene, "emotionalTarget");
      if (target) {
        const intensity = scene.emotionalIntensity;
        const hasIntensity = typeof intensity === "number" || (typeof intensity === "string" && intensity !== "");
        lines.push(`Emotional target: ${target}${hasIntensity ? ` (${String(intensity)}/10)` : ""}`);
      }
      return { heading: str(scene, "title") || `Scene ${sceneIndex + 1}`, content: lines.join("\n") };
    }),
  }));
  return { title: `${project.title || "Story"} — Outline`, sections, footer: EXPORT_FOOTER };
}

const isContainer = (type: string) => type === "FOLDER" || type === "PART";

function manuscriptSections(entries: readonly BinderTreeEntry[]): ExportSection[] {
  const out: ExportSection[] = [];
  for (const { node, children } of entries) {
    if (isContainer(node.nodeType)) {
      const childSections = manuscriptSections(children);
      if (childSections.length === 0) continue;
      out.push({
        heading: node.title,
        content: "",
        subsections: childSections.map((child) => ({
          heading: child.heading,
          content: [
            ...(child.content ? [child.content] : []),
            ...(child.subsections ?? []).map((sub) => `${sub.heading}\n\n${sub.content}`),
          ].join("\n\n"),
        })),
      });
    } else {
      out.push({
        heading: node.title,
        content: node.content ? node.content : "(empty)",
        subsections: children
          .filter((child) => (child.node.content ?? "").trim() !== "")
          .map((child) => ({ heading: child.node.title, content: child.node.content ?? "" })),
      });
    }
  }
  return out;
}

export function buildManuscriptDocument(project: Pick<Project, "title">, nodes: readonly Chapter[]): ExportDocument {
  return { title: project.title || "Untitled Manuscript", sections: manuscriptSections(buildBinderTree(nodes)), footer: EXPORT_FOOTER };
}

function fullName(character: Character): string {
  return normalizeCharacterProfile(character.payload).coreInfo.fullName.trim();
}

export function buildCharactersDocument(
  project: Pick<Project, "title">,
  characters: readonly Character[],
  relationships: readonly CharacterRelationship[],
): ExportDocument {
  const byId = new Map(characters.map((c) => [c.id, c]));
  const sections = characters.map((character): ExportSection => {
    const parts = characterProfileFields(character.payload).map((f) => `${f.label}:\n${f.value}`);
    const links: string[] = [];
    for (const rel of relationships) {
      const otherId = rel.characterId1 === character.id ? rel.characterId2 : rel.characterId2 === character.id ? rel.characterId1 : null;
      if (otherId === null) continue;
      const other = byId.get(otherId);
      if (!other) continue;
      let entry = `${fullName(other) || "Unnamed Character"} (${relationshipLabel(rel.type)})`;
      const notes = [rel.description, rel.dynamics, rel.history].filter((t): t is string => typeof t === "string" && t.trim() !== "");
      if (notes.length > 0) entry += `\n${notes.join("\n")}`;
      links.push(entry);
    }
    let content = parts.join("\n\n");
    if (links.length > 0) content += `\n\nLinked Characters:\n${links.join("\n\n")}`;
    return { heading: fullName(character) || "Unnamed Character", content };
  });
  return { title: `${project.title || "Story"} — Characters`, sections, footer: EXPORT_FOOTER };
}

/** Paragraphs of a text: split at blank lines, trimmed, empty ones dropped. */
export function paragraphsOf(text: string): string[] {
  return text
    .split("\n\n")
    .map((p) => p.trim())
    .filter((p) => p !== "");
}

export const SCENE_BREAKS = new Set(["***", "* * *", "---"]);
