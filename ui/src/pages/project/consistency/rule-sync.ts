// "Sync from Project": every character profile and every world-building item becomes a consistency
// rule, and the rules the sync made itself are kept up to date. Pure: the texts, the categories and
// the plan of writes; the tab runs the plan.
import type { ConsistencyCategory, ConsistencyItem } from "../../../core/records/consistency-items";
import { characterDisplayName, isStructuredProfile, normalizeCharacterProfile, profileExtraLines } from "../../../lib/character-template";
import { asText, isObject, type CharacterRow, type WorldItemRow } from "./bible-rows";

export const EMPTY_CHARACTER_TEXT = "(No additional details yet — open the Characters tab to flesh this character out.)";
export const EMPTY_WORLD_ITEM_TEXT = "No details defined yet.";
export const CHARACTER_REFERENCE = "Character profile";

type Line = readonly [label: string, path: readonly string[]];

const STRUCTURED_HEAD: readonly Line[] = [
  ["Gender", ["coreInfo", "gender"]],
  ["Age", ["coreInfo", "age"]],
  ["Appearance", ["coreInfo", "physicalDescription"]],
  ["Background", ["coreInfo", "background"]],
  ["Profession", ["coreInfo", "profession"]],
  ["Location", ["coreInfo", "currentLocation"]],
  ["Role", ["narrative", "logline"]],
  ["Personality", ["psychological", "coreTemperament"]],
  ["Habits", ["psychological", "mannerisms"]],
];

const STRUCTURED_TAIL: readonly Line[] = [
  ["Goal", ["motivation", "external", "goal"]],
  ["External Conflict", ["motivation", "external", "conflict"]],
  ["Internal Conflict", ["motivation", "internal", "conflict"]],
  ["Arc Start", ["arc", "startingPoint"]],
  ["Arc Growth", ["arc", "growth"]],
  ["Arc End", ["arc", "endState"]],
  ["Notes", ["quickRef", "otherNotes"]],
];

const FLAT_LINES: readonly Line[] = [
  ["Role", ["role"]],
  ["Age", ["age"]],
  ["Gender", ["gender"]],
  ["Appearance", ["appearance"]],
  ["Personality", ["personality"]],
  ["Background", ["background"]],
  ["Motivations", ["motivations"]],
  ["Voice/Speech", ["voice"]],
  ["Habits", ["habits"]],
  ["Skills", ["skills"]],
  ["Weaknesses", ["weaknesses"]],
  ["Likes", ["likes"]],
  ["Dislikes", ["dislikes"]],
  ["Secrets", ["secrets"]],
  ["Relationships", ["relationships"]],
  ["Arc", ["arc"]],
];

function valueAt(root: unknown, path: readonly string[]): string {
  let node: unknown = root;
  for (const key of path) {
    if (!isObject(node) || !Object.hasOwn(node, key)) return "";
    node = node[key];
  }
  return asText(node);
}

function linesOf(root: unknown, table: readonly Line[]): string[] {
  const lines: string[] = [];
  for (const [label, path] of table) {
    const value = valueAt(root, path);
    if (value !== "") lines.push(`${label}: ${value}`);
  }
  return lines;
}

/** The rule text of a character: one "Label: value" line per filled field of its profile. */
export function characterRuleText(payload: unknown): string {
  const lines = isStructuredProfile(payload)
    ? [
        ...linesOf(payload, STRUCTURED_HEAD),
        ...profileExtraLines(normalizeCharacterProfile(payload)),
        ...linesOf(payload, STRUCTURED_TAIL),
      ]
    : linesOf(payload, FLAT_LINES);
  return lines.length > 0 ? lines.join("\n") : EMPTY_CHARACTER_TEXT;
}

/** The detail labels of each world-building type; the data key is the label in lower case. */
export const WORLD_DETAIL_LABELS: Readonly<Record<string, readonly string[]>> = {
  LOCATION: ["Climate", "Geography", "Population", "Government", "Significance", "Dangers", "Landmarks"],
  FACTION: ["Leader", "Goals", "Territory", "Allies", "Enemies", "Symbols"],
  MAGIC_SYSTEM: ["Source", "Rules", "Limitations", "Costs"],
  TECHNOLOGY: ["Function", "Limitations", "Availability"],
  HISTORY: ["Era", "Participants", "Outcome", "Impact"],
  CULTURE: ["Language", "Customs", "Values", "Taboos"],
};

/** The rule text of a world-building item: its description, then one line per filled detail. */
export function worldItemRuleText(item: Pick<WorldItemRow, "type" | "data">): string {
  const data = isObject(item.data) ? item.data : {};
  const lines: string[] = [];
  const description = Object.hasOwn(data, "description") ? asText(data.description) : "";
  if (description.trim() !== "") lines.push(description);
  for (const label of WORLD_DETAIL_LABELS[item.type] ?? []) {
    const key = label.toLowerCase();
    const value = Object.hasOwn(data, key) ? asText(data[key]) : "";
    if (value.trim() !== "") lines.push(`${label}: ${value}`);
  }
  return lines.length > 0 ? lines.join("\n") : EMPTY_WORLD_ITEM_TEXT;
}

/** The rule category a world-building type files under. */
export function categoryForWorldType(type: string): ConsistencyCategory {
  switch (type) {
    case "LOCATION":
      return "LOCATION";
    case "HISTORY":
      return "EVENT";
    case "FACTION":
    case "MAGIC_SYSTEM":
    case "TECHNOLOGY":
    case "CULTURE":
      return "RULE";
    default:
      return "CUSTOM";
  }
}

/** "Location entry", "Magic system entry": the reference the sync writes for a world-building item. */
export function worldItemReference(type: string): string {
  const head = type.slice(0, 1);
  const rest = type.slice(1).toLowerCase().replace("_", " ");
  return `${head}${rest} entry`;
}

/**
 * The references only the sync writes. A rule carrying one of them was made by the sync and is its
 * to update; any other rule is the writer's own and is never touched.
 */
export const SYNC_REFERENCES: ReadonlySet<string> = new Set([
  CHARACTER_REFERENCE,
  ...Object.keys(WORLD_DETAIL_LABELS).map(worldItemReference),
]);

export const ruleKey = (category: string, title: string) => `${category}::${title.toLowerCase()}`;

/** One write of a sync, in the order the sources were listed. */
export type SyncAction =
  | { kind: "create"; category: ConsistencyCategory; title: string; content: string; reference: string }
  | { kind: "update"; id: string; title: string; content: string; reference: string };

interface Source {
  category: ConsistencyCategory;
  title: string;
  content: string;
  reference: string;
}

function sourcesOf(characters: readonly CharacterRow[], items: readonly WorldItemRow[]): Source[] {
  return [
    ...characters.map((character) => ({
      category: "CHARACTER" as const,
      title: characterDisplayName(character.payload),
      content: characterRuleText(character.payload),
      reference: CHARACTER_REFERENCE,
    })),
    ...items.map((item) => ({
      category: categoryForWorldType(item.type),
      title: item.name,
      content: worldItemRuleText(item),
      reference: worldItemReference(item.type),
    })),
  ];
}

/**
 * The writes that bring the rules in line with the characters and world-building items. A source
 * whose key (category and title, case ignored) has a sync-made rule updates it when its text or
 * reference changed; a key held only by the writer's own rule is left alone; a key with no rule gets
 * a new one. Two sources with one key are handled once: the first listed wins, so a repeated name
 * never flips the rule back and forth between two texts.
 */
export function planSync(
  rules: readonly Pick<ConsistencyItem, "id" | "category" | "title" | "content" | "reference">[],
  characters: readonly CharacterRow[],
  items: readonly WorldItemRow[],
): SyncAction[] {
  const synced = new Map<string, (typeof rules)[number]>();
  const writers = new Set<string>();
  for (const rule of rules) {
    const key = ruleKey(rule.category, rule.title);
    if (rule.reference !== null && SYNC_REFERENCES.has(rule.reference)) {
      if (!synced.has(key)) synced.set(key, rule);
    } else {
      writers.add(key);
    }
  }
  const handled = new Set<string>();
  const actions: SyncAction[] = [];
  for (const source of sourcesOf(characters, items)) {
    const key = ruleKey(source.category, source.title);
    if (handled.has(key)) continue;
    handled.add(key);
    const existing = synced.get(key);
    if (existing) {
      if (existing.content !== source.content || existing.reference !== source.reference) {
        actions.push({ kind: "update", id: existing.id, title: source.title, content: source.content, reference: source.reference });
      }
    } else if (!writers.has(key)) {
      actions.push({ kind: "create", ...source });
    }
  }
  return actions;
}

export const ALREADY_IN_SYNC = "Everything is already in sync — no changes needed";

/** The success text of a sync that wrote something; null when it wrote nothing. */
export function syncSummary(created: number, updated: number): string | null {
  const parts: string[] = [];
  if (created > 0) parts.push(`${created} new rule${created === 1 ? "" : "s"}`);
  if (updated > 0) parts.push(`${updated} updated`);
  return parts.length > 0 ? `Sync complete — ${parts.join(", ")}` : null;
}
