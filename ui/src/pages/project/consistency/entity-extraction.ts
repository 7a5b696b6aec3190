// The model's one job in a consistency scan: list the named entities of a chapter with their mention
// counts and the attributes the prose states. The prompt, the JSON schema, the text sent, and the
// tolerant reading of the answer.
import type { ChatMessage } from "../../../ai";
import { buildBinderTree, readingOrder, type Chapter } from "../../../lib/binder-tree";
import { isObject } from "./bible-rows";

export type EntityType = "person" | "location" | "faction";

export interface ExtractedEntity {
  /** Trimmed, never empty. */
  name: string;
  type: EntityType;
  /** A whole number, at least 1. */
  count: number;
  /** Attribute key to value, both trimmed and non-empty, in the answer's order. */
  attributes: Map<string, string>;
}

export const entityExtractorPrompt = [
  "You are an entity extractor for fiction prose. You return ONLY valid JSON, no commentary, no markdown fences, no prose preamble.",
  "",
  "Read the chapter or scene you are given and extract every named entity: people, places, and factions/organizations. For each entity capture:",
  "- name: the name exactly as written, keeping its casing and any title (Mrs., Detective, the Phantom)",
  '- type: "person", "location" or "faction"',
  "- count: how many times it appears (distinct mentions, not pronoun references)",
  "- attributes: Any EXPLICIT attributes the prose states about that entity",
  "",
  "Hard rules:",
  "1. Return JSON only, matching the schema.",
  "2. Only extract NAMED entities. Never extract generic nouns such as the man, the woman or the city.",
  "3. An attribute is anything the prose explicitly states, for example age, eye_color, hair, profession, role, surname, family relation, allegiance, distinguishing_feature.",
  "4. Do not infer attributes the prose does not state. A person who only sits down yields count 1 and an empty attributes object.",
  "5. Group repeated descriptive titles as one entity: a title mentioned 14 times is one entity with count 14, not 14 entries.",
  "6. Pronouns do not count toward mentions.",
  "",
  "Output shape:",
  '{"entities": [{"name": string, "type": "person" | "location" | "faction", "count": number, "attributes": {"key": "string value"}}]}',
].join("\n");

export const entitySchema: Record<string, unknown> = {
  type: "object",
  properties: {
    entities: {
      type: "array",
      items: {
        type: "object",
        properties: {
          name: { type: "string" },
          type: { type: "string", enum: ["person", "location", "faction"] },
          count: { type: "number" },
          attributes: { type: "object" },
        },
        required: ["name", "type", "count"],
      },
    },
  },
  required: ["entities"],
};

export const EXTRACTION_OPTIONS = { temperature: 0.1, maxTokens: 2048, jsonSchema: entitySchema } as const;

/** A chapter or scene with text to scan. */
export type ScannableNode = Chapter & { content: string };

/** The chapters and scenes that hold text, in the order the manuscript reads. */
export function chaptersToScan(nodes: readonly Chapter[]): ScannableNode[] {
  return readingOrder(buildBinderTree(nodes)).filter((node): node is ScannableNode => typeof node.content === "string" && node.content.trim() !== "");
}

const SCAN_WORD_LIMIT = 3000;

/** The text sent for a chapter: its first 3,000 words and a truncation mark, or all of it when shorter. */
export function chapterTextForScan(content: string): string {
  const pieces = content.trim().split(/\s+/);
  if (pieces.length <= SCAN_WORD_LIMIT) return content;
  return `${pieces.slice(0, SCAN_WORD_LIMIT).join(" ")}\n[...truncated]`;
}

export function extractionMessages(content: string): ChatMessage[] {
  return [
    { role: "system", content: entityExtractorPrompt },
    { role: "user", content: `Extract entities from this chapter prose. JSON only, matching the schema.\n\n---\n\n${chapterTextForScan(content)}` },
  ];
}

const TYPES: ReadonlySet<string> = new Set(["person", "location", "faction"]);

function readAttributes(value: unknown): Map<string, string> {
  const attributes = new Map<string, string>();
  if (!isObject(value)) return attributes;
  for (const [rawKey, raw] of Object.entries(value)) {
    const key = rawKey.trim();
    if (key === "") continue;
    let text: string;
    if (typeof raw === "string") text = raw.trim();
    else if ((typeof raw === "number" && Number.isFinite(raw)) || typeof raw === "boolean") text = String(raw);
    else continue;
    if (text !== "") attributes.set(key, text);
  }
  return attributes;
}

function readEntity(value: unknown): ExtractedEntity | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  const name = value.name.trim();
  if (name === "") return null;
  const type = typeof value.type === "string" ? value.type.toLowerCase() : "";
  const count = typeof value.count === "number" && Number.isFinite(value.count) && value.count >= 1 ? Math.floor(value.count) : 1;
  return { name, type: TYPES.has(type) ? (type as EntityType) : "person", count, attributes: readAttributes(value.attributes) };
}

/**
 * The entities of an answer already parsed from the model's text. A text is parsed once more; a list
 * is the entity list, an object gives its `entities` list. Null when the value holds no entity list
 * at all (the answer was unusable); elements that are not usable entities are dropped.
 */
export function readEntities(value: unknown): ExtractedEntity[] | null {
  let parsed = value;
  if (typeof parsed === "string") {
    try {
      parsed = JSON.parse(parsed) as unknown;
    } catch {
      return null;
    }
  }
  const list = Array.isArray(parsed) ? parsed : isObject(parsed) && Array.isArray(parsed.entities) ? parsed.entities : null;
  if (list === null) return null;
  const entities: ExtractedEntity[] = [];
  for (const element of list as unknown[]) {
    const entity = readEntity(element);
    if (entity) entities.push(entity);
  }
  return entities;
}
