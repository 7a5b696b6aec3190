// The six kinds of world-building item with their detail fields, and the item's `data` as the World
// tab reads and writes it: the description first, then the details, keys it does not know kept.
import type { WorldbuildingItem } from "../../../core/records/worldbuilding-items";

export type WorldType = "LOCATION" | "FACTION" | "MAGIC_SYSTEM" | "HISTORY" | "CULTURE" | "TECHNOLOGY";

export interface WorldTypeLayout {
  type: WorldType;
  tabLabel: string;
  singular: string;
  details: readonly string[];
}

export const WORLD_TYPES: readonly WorldTypeLayout[] = [
  {
    type: "LOCATION",
    tabLabel: "Locations",
    singular: "Location",
    details: ["type", "climate", "geography", "population", "government", "economy", "landmarks", "significance", "dangers", "resources"],
  },
  {
    type: "FACTION",
    tabLabel: "Factions",
    singular: "Faction",
    details: ["type", "leader", "members", "goals", "resources", "allies", "enemies", "history", "territory", "symbols", "rituals", "ranks"],
  },
  {
    type: "MAGIC_SYSTEM",
    tabLabel: "Magic/Powers",
    singular: "Magic System",
    details: ["source", "rules", "limitations", "practitioners", "costs", "effects", "artifacts", "history", "training", "taboos", "classifications"],
  },
  {
    type: "HISTORY",
    tabLabel: "History",
    singular: "Historical Event",
    details: ["era", "date", "cause", "participants", "outcome", "impact", "legacy", "sources"],
  },
  {
    type: "CULTURE",
    tabLabel: "Culture",
    singular: "Culture",
    details: ["language", "religion", "customs", "values", "art", "food", "dress", "socialStructure", "taboos", "celebrations"],
  },
  {
    type: "TECHNOLOGY",
    tabLabel: "Technology",
    singular: "Technology",
    details: ["era", "inventor", "function", "materials", "limitations", "availability", "impact", "evolution", "dangers", "alternatives"],
  },
];

const DETAIL_LABELS: Record<string, string> = {
  type: "Type",
  climate: "Climate",
  geography: "Geography",
  population: "Population",
  government: "Government",
  economy: "Economy",
  landmarks: "Landmarks",
  significance: "Significance",
  dangers: "Dangers",
  resources: "Resources",
  leader: "Leader",
  members: "Members",
  goals: "Goals",
  allies: "Allies",
  enemies: "Enemies",
  history: "History",
  territory: "Territory",
  symbols: "Symbols",
  rituals: "Rituals",
  ranks: "Ranks",
  source: "Source",
  rules: "Rules",
  limitations: "Limitations",
  practitioners: "Practitioners",
  costs: "Costs",
  effects: "Effects",
  artifacts: "Artifacts",
  training: "Training",
  taboos: "Taboos",
  classifications: "Classifications",
  era: "Era",
  date: "Date",
  cause: "Cause",
  participants: "Participants",
  outcome: "Outcome",
  impact: "Impact",
  legacy: "Legacy",
  sources: "Sources",
  language: "Language",
  religion: "Religion",
  customs: "Customs",
  values: "Values",
  art: "Art",
  food: "Food",
  dress: "Dress",
  socialStructure: "Social Structure",
  celebrations: "Celebrations",
  inventor: "Inventor",
  function: "Function",
  materials: "Materials",
  availability: "Availability",
  evolution: "Evolution",
  alternatives: "Alternatives",
};

/** The label of a detail key; a key without one shows as itself. */
export const detailLabel = (key: string) => (Object.hasOwn(DETAIL_LABELS, key) ? DETAIL_LABELS[key] : key);

/** The layout of a type; an unknown type reads as a location. */
export const worldTypeLayout = (type: string): WorldTypeLayout => WORLD_TYPES.find((t) => t.type === type) ?? WORLD_TYPES[0];

export const isWorldType = (type: string): type is WorldType => WORLD_TYPES.some((t) => t.type === type);

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** What the dialog edits: the description and every other key of `data` with its value. */
export interface WorldItemFields {
  description: string;
  details: Record<string, unknown>;
}

export function fieldsFromData(data: unknown): WorldItemFields {
  const source = isObject(data) ? data : {};
  const details: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(source)) if (key !== "description") details[key] = value;
  return { description: typeof source.description === "string" ? source.description : "", details };
}

/** The `data` to store: the description first, then every detail held, unknown keys unchanged. */
export function dataFromFields(fields: WorldItemFields): Record<string, unknown> {
  return { description: fields.description, ...fields.details };
}

/** A detail's value as the input shows it. */
export const detailText = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" || typeof value === "boolean" ? String(value) : "";

const filled = (value: unknown): boolean => {
  if (value === null || value === undefined) return false;
  if (typeof value === "string") return value.trim() !== "";
  if (Array.isArray(value)) return value.length > 0;
  if (isObject(value)) return Object.keys(value).length > 0;
  return true;
};

/** Whether any detail holds a value (the detail panel opens for such an item). */
export const anyDetailFilled = (details: Record<string, unknown>) => Object.values(details).some(filled);

/** The count on a card: "1 field", "3 fields" (the description counts). */
export function fieldCountText(data: unknown): string {
  const count = isObject(data) ? Object.values(data).filter(filled).length : 0;
  return `${count} ${count === 1 ? "field" : "fields"}`;
}

/** The description of an item, when it has one. */
export const itemDescription = (item: Pick<WorldbuildingItem, "data">): string =>
  isObject(item.data) && typeof item.data.description === "string" ? item.data.description : "";

/** The items of one type, in the order of the list. */
export const itemsOfType = (items: readonly WorldbuildingItem[], type: WorldType) => items.filter((item) => item.type === type);
