// Reading a full-project backup back: the checks made before anything is trusted (size, JSON, a
// title), and the reader that accepts this application's backups and those of slightly different
// shape (older versions, other editions). A backup is outside input: every value is checked for
// its type before it is used, and one of the wrong type counts as missing.
import { readingFailure } from "./reading-failure";

/** The largest backup file read; anything bigger is not one of ours. */
export const BACKUP_SIZE_LIMIT = 209_715_200;

export const BACKUP_TOO_LARGE = "This file is too large to be a Tallowind export.";
export const BACKUP_NO_TITLE = "Invalid JSON: missing project.title";
export const BACKUP_DAMAGED = "This file is not a readable Tallowind export: its JSON text is damaged.";

export type BackupNodeType = "FOLDER" | "PART" | "CHAPTER" | "SCENE";

export interface BackupChapter {
  title: string;
  content: string | null;
  sortOrder: number;
  nodeType: BackupNodeType;
  /** The chapter's id in the file, when it has one. */
  sourceId: string | null;
  /** The id in the file of the chapter it sits under, when it names one. */
  parentSourceId: string | null;
}

export interface BackupCharacter {
  payload: unknown;
  sourceId: string | null;
}

export interface BackupConsistencyItem {
  category: string;
  title: string;
  content: string;
  reference: string | null;
}

export interface BackupWorldItem {
  type: string;
  name: string;
  data: unknown;
}

export interface BackupRelationship {
  type: string;
  description: string | null;
  dynamics: string | null;
  history: string | null;
  character1?: string;
  character2?: string;
  characterId1?: string;
  characterId2?: string;
}

export interface BackupTimelineEvent {
  title: string;
  description: string | null;
  eventDate: string | null;
  mode: string;
  sortOrder: number;
}

export interface BackupCompass {
  theme: string | null;
  centralConflict: string | null;
  worldRules: unknown;
  characterGoals: unknown;
}

/** The book's details for its exports; each one present only when the file holds a non-empty text. */
export interface BackupBookDetails {
  author?: string;
  publisher?: string;
  frontMatter?: string;
  acknowledgements?: string;
}

const BOOK_DETAILS = ["author", "publisher", "frontMatter", "acknowledgements"] as const;

export interface NormalizedBackup {
  project: { title: string; idea: string | null; style: unknown; outline: unknown; book: BackupBookDetails };
  chapters: BackupChapter[];
  characters: BackupCharacter[];
  consistency: BackupConsistencyItem[];
  worldbuilding: BackupWorldItem[];
  relationships: BackupRelationship[];
  timeline: BackupTimelineEvent[];
  compass: BackupCompass | null;
}

type Entry = Record<string, unknown>;

const isEntry = (v: unknown): v is Entry => typeof v === "object" && v !== null && !Array.isArray(v);
const entries = (v: unknown): Entry[] => (Array.isArray(v) ? v.filter(isEntry) : []);
/** A non-empty text, else the fallback. */
function textOr(v: unknown, fallback: string): string;
function textOr(v: unknown, fallback: null): string | null;
function textOr(v: unknown, fallback: string | null): string | null {
  return typeof v === "string" && v !== "" ? v : fallback;
}
/** A number given as a whole number, else the fallback (only absent or null would fall through in a well-formed file). */
const orderOr = (v: unknown, fallback: number): number => (typeof v === "number" && Number.isInteger(v) ? v : fallback);
/** A truthy JSON value, else null. */
const valueOrNull = (v: unknown): unknown => (v ? v : null);
const underscored = (text: string) => text.toUpperCase().replace(/[\s-]+/g, "_");

const WORLD_TYPES = new Set(["LOCATION", "FACTION", "MAGIC_SYSTEM", "HISTORY", "CULTURE", "TECHNOLOGY"]);
const WORLD_TYPE_ALIASES: Record<string, string> = {
  TECH: "TECHNOLOGY",
  MAGIC: "MAGIC_SYSTEM",
  PLACE: "LOCATION",
  GROUP: "FACTION",
  ORGANIZATION: "FACTION",
  LORE: "HISTORY",
  SOCIETY: "CULTURE",
};

/** A world-building type as written by hand or by another edition, as one of the six kinds. */
export function normalizeWorldType(type: string): string {
  const upper = underscored(type);
  return WORLD_TYPES.has(upper) ? upper : (WORLD_TYPE_ALIASES[upper] ?? "CULTURE");
}

const CATEGORIES = new Set(["CHARACTER", "LOCATION", "EVENT", "RULE", "ITEM", "CUSTOM"]);
const CATEGORY_ALIASES: Record<string, string> = {
  CHAR: "CHARACTER",
  PLACE: "LOCATION",
  WORLD: "LOCATION",
  PLOT: "EVENT",
  OBJECT: "ITEM",
};

function normalizeCategory(category: unknown): string {
  const upper = textOr(category, "CUSTOM").toUpperCase();
  return CATEGORIES.has(upper) ? upper : (CATEGORY_ALIASES[upper] ?? "CUSTOM");
}

const NODE_TYPES = new Set<string>(["FOLDER", "PART", "CHAPTER", "SCENE"]);
const TIMELINE_MODES = new Set<string>(["STORY", "HISTORICAL", "COMBINED"]);

/** A parsed backup document as the records the import creates. */
export function normalizeBackup(doc: unknown): NormalizedBackup {
  const d = isEntry(doc) ? doc : {};
  const project = isEntry(d.project) ? d.project : {};
  const world = Array.isArray(d.worldbuilding) ? d.worldbuilding : isEntry(d.worldbuilding) ? d.worldbuilding.elements : [];
  const consistency = Array.isArray(d.consistency) ? d.consistency : d.consistencyItems;
  const compass = isEntry(d.compass) ? d.compass : null;
  const text = (v: unknown): string | undefined => (typeof v === "string" && v !== "" ? v : undefined);
  return {
    project: {
      title: textOr(project.title, "Untitled Import"),
      idea: textOr(project.idea, null),
      style: isEntry(project.style) ? project.style : null,
      outline: valueOrNull(d.outline) ?? valueOrNull(project.outline),
      book: Object.fromEntries(BOOK_DETAILS.flatMap((key) => (text(project[key]) ? [[key, project[key]]] : []))) as BackupBookDetails,
    },
    chapters: entries(d.chapters).map((c, i) => ({
      title: textOr(c.title, `Chapter ${i + 1}`),
      content: textOr(c.content, null),
      sortOrder: orderOr(c.sortOrder, orderOr(c.order, i)),
      nodeType: (typeof c.nodeType === "string" && NODE_TYPES.has(c.nodeType) ? c.nodeType : "CHAPTER") as BackupNodeType,
      sourceId: typeof c.id === "string" ? c.id : null,
      parentSourceId: textOr(c.parentId, null),
    })),
    characters: entries(d.characters).map((c) => ({
      payload: c.payload ? c.payload : c,
      sourceId: typeof c.id === "string" ? c.id : null,
    })),
    consistency: entries(consistency).map((c) => ({
      category: normalizeCategory(c.category),
      title: textOr(c.title, ""),
      content: textOr(c.content, ""),
      reference: textOr(c.reference, null),
    })),
    worldbuilding: entries(world).map((w) => ({
      type: normalizeWorldType(textOr(w.type, "CULTURE")),
      name: textOr(w.name, "Unnamed"),
      data: w.data ? w.data : { description: textOr(w.description, ""), details: valueOrNull(w.details) },
    })),
    relationships: entries(d.relationships).map((r) => {
      const rel: BackupRelationship = {
        type: underscored(textOr(r.type, "ACQUAINTANCE")),
        description: textOr(r.description, null),
        dynamics: textOr(r.dynamics, null),
        history: textOr(r.history, null),
      };
      const [character1, character2, characterId1, characterId2] = [r.character1, r.character2, r.characterId1, r.characterId2].map(text);
      if (character1 !== undefined) rel.character1 = character1;
      if (character2 !== undefined) rel.character2 = character2;
      if (characterId1 !== undefined) rel.characterId1 = characterId1;
      if (characterId2 !== undefined) rel.characterId2 = characterId2;
      return rel;
    }),
    timeline: entries(d.timeline).map((t, i) => ({
      title: textOr(t.title, ""),
      description: textOr(t.description, null),
      eventDate: textOr(t.eventDate, null),
      // A mode this application does not know would make the core refuse the whole import.
      mode: typeof t.mode === "string" && TIMELINE_MODES.has(t.mode) ? t.mode : "STORY",
      sortOrder: orderOr(t.sortOrder, i),
    })),
    compass: compass
      ? {
          theme: textOr(compass.theme, null),
          centralConflict: textOr(compass.centralConflict, null),
          worldRules: valueOrNull(compass.worldRules),
          characterGoals: valueOrNull(compass.characterGoals),
        }
      : null,
  };
}

/**
 * The backup in a file's text: parsed (a syntax error fails saying so, with the parser's own
 * message after), checked for a project title, then read. The size is checked by the caller
 * before the text is read.
 */
export function readBackupText(text: string): NormalizedBackup {
  let doc: unknown;
  try {
    doc = JSON.parse(text);
  } catch (error) {
    throw readingFailure(BACKUP_DAMAGED, error);
  }
  const project = isEntry(doc) && isEntry(doc.project) ? doc.project : null;
  if (!project || typeof project.title !== "string" || project.title.trim() === "") throw new Error(BACKUP_NO_TITLE);
  return normalizeBackup(doc);
}

/**
 * The order in which the chapters are created, parents first, as positions in the file: each round
 * takes, in file order, the chapters whose parent is none, is not in the file, or was created in an
 * earlier round; when no chapter qualifies (a cycle) the round takes all that remain.
 */
export function backupChapterOrder(chapters: readonly BackupChapter[]): number[] {
  const inFile = new Set(chapters.flatMap((c) => (c.sourceId === null ? [] : [c.sourceId])));
  const created = new Set<string>();
  const order: number[] = [];
  let remaining = chapters.map((_, i) => i);
  while (remaining.length > 0) {
    let round = remaining.filter((i) => {
      const parent = chapters[i].parentSourceId;
      return parent === null || !inFile.has(parent) || created.has(parent);
    });
    if (round.length === 0) round = remaining;
    for (const i of round) {
      order.push(i);
      const id = chapters[i].sourceId;
      if (id !== null) created.add(id);
    }
    const taken = new Set(round);
    remaining = remaining.filter((i) => !taken.has(i));
  }
  return order;
}
