// A whole outline from the book's idea: the request to the model, and its answer checked and
// reduced to the batch the core stores in one go (the outline, and the characters, world elements
// and consistency rules that come with it). The answer is checked whole before anything is stored,
// so a malformed part never leaves half a batch behind.
import type { ChatMessage } from "../../../ai";
import type { InputRecord } from "../../../core/records";
import { isJsonObject, type JsonObject, type OutlineScene } from "../../../lib/outline/outline";
import { intensityFrom } from "./arc-analysis";

export const GENERATION_TEXTS = {
  running: "Generating outline with AI...",
  saving: "Saving outline, characters, world, and consistency items...",
  failed: "Failed to generate outline",
  missingActs: "Invalid outline format: missing acts array",
  replaceQuestion: "Replace the current outline? Characters, world elements and rules will be added again.",
};

/** "Done! Created …" with the counts the core answered. */
export const generationDoneText = (characters: number, worldElements: number, rules: number) =>
  `Done! Created ${characters} characters, ${worldElements} world elements, and ${rules} consistency rules.`;

export const GENERATION_OPTIONS = { temperature: 0.8, maxTokens: 8192, jsonFormat: true } as const;

const SYSTEM =
  "You are an expert story architect. Generate a detailed story outline with characters and world elements. Respond with valid JSON only. Do not include any explanation or markdown formatting.";

const EXAMPLE = {
  acts: [
    {
      title: "Act title",
      description: "What this act accomplishes",
      scenes: [
        {
          title: "Scene title",
          summary: "What happens in the scene",
          purpose: "Why the scene matters to the story",
          conflict: "The tension or problem",
          outcome: "How it ends and what changes",
          setting: "Where it takes place",
          pov: "Whose perspective",
          emotionalTarget: "tension|hope|dread|joy|calm|grief|wonder|anger",
          emotionalIntensity: 7,
        },
      ],
    },
  ],
  characters: [
    {
      name: "Character name",
      role: "protagonist/antagonist/supporting/minor",
      personality: "Key personality traits",
      motivations: "What drives them",
      background: "Their history",
      arc: "How they change",
      skills: "What they are good at",
      weaknesses: "Their flaws",
    },
  ],
  worldElements: [
    { name: "Element name", type: "LOCATION|FACTION|MAGIC_SYSTEM|HISTORY|CULTURE|TECHNOLOGY", description: "What it is and why it matters" },
  ],
  consistencyItems: [{ category: "CHARACTER|LOCATION|EVENT|RULE|ITEM", title: "Short name of the fact", content: "The fact that must stay consistent" }],
};

const REQUIREMENTS = [
  "Create 3-4 acts with 3-5 scenes each",
  "Create 3-6 characters with distinct roles and motivations",
  "Create 3-5 world elements that define the story's setting",
  "Create 5-10 consistency items covering key facts that must stay consistent: character traits, world rules, technology constraints, timeline facts, and important plot points",
  "Make scenes detailed with specific conflict and outcomes",
  "Every scene must cover UNIQUE events. Never write two scenes that describe the same events from different angles or with different wording; that is a failure, not thoroughness",
  "Later scenes may reference or react to earlier events, but must never depict them again",
  "emotionalIntensity should be 1-10",
  "Use the story title and idea to shape every element",
];

export function generationMessages(storyContext: string): ChatMessage[] {
  const user = [
    storyContext,
    "",
    "Generate a comprehensive story outline as JSON with this exact structure:",
    JSON.stringify(EXAMPLE, null, 2),
    "",
    "Requirements:",
    ...REQUIREMENTS.map((line) => `- ${line}`),
  ].join("\n");
  return [
    { role: "system", content: SYSTEM },
    { role: "user", content: user },
  ];
}

const WORLD_TYPES = ["LOCATION", "FACTION", "MAGIC_SYSTEM", "HISTORY", "CULTURE", "TECHNOLOGY"] as const;
const WORLD_ALIASES: Record<string, string> = {
  MAGIC: "MAGIC_SYSTEM",
  MAGICSYSTEM: "MAGIC_SYSTEM",
  TECH: "TECHNOLOGY",
  PLACE: "LOCATION",
  ORGANIZATION: "FACTION",
  GROUP: "FACTION",
};
const CATEGORIES = ["CHARACTER", "LOCATION", "EVENT", "RULE", "ITEM", "CUSTOM"] as const;
const CATEGORY_ALIASES: Record<string, string> = {
  WORLD: "LOCATION",
  PLACE: "LOCATION",
  PERSON: "CHARACTER",
  OBJECT: "ITEM",
  PROP: "ITEM",
  TECHNOLOGY: "ITEM",
  LAW: "RULE",
  CONSTRAINT: "RULE",
  PLOT: "EVENT",
};

const canonical = (value: unknown) => (typeof value === "string" ? value.toUpperCase().replace(/[\s-]/g, "_") : "");

function normalizeWith(value: unknown, known: readonly string[], aliases: Record<string, string>, fallback: string): string {
  const key = canonical(value);
  if (known.includes(key)) return key;
  return Object.hasOwn(aliases, key) ? aliases[key] : fallback;
}

/** A world element's type as the World tab knows it; anything unknown is a location. */
export const normalizeWorldType = (value: unknown): string => normalizeWith(value, WORLD_TYPES, WORLD_ALIASES, "LOCATION");

/** A consistency item's category as the Consistency tab knows it; anything unknown is a rule. */
export const normalizeConsistencyCategory = (value: unknown): string => normalizeWith(value, CATEGORIES, CATEGORY_ALIASES, "RULE");

/**
 * A model's value as text: text as it is, a number or yes/no written out, a list of such values
 * joined with ", "; anything else (objects, null) is no text.
 */
export function textFrom(value: unknown): string | null {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  if (typeof value === "boolean") return String(value);
  if (Array.isArray(value)) {
    const parts = value.map(textFrom).filter((part): part is string => part !== null && part.trim() !== "");
    return parts.join(", ");
  }
  return null;
}

const filled = (value: unknown): string | null => {
  const text = textFrom(value);
  return text !== null && text.trim() !== "" ? text : null;
};

const CHARACTER_KEYS = ["role", "personality", "motivations", "background", "arc", "skills", "weaknesses"] as const;

type Batch = Omit<InputRecord<"PopulateOutlineInput">, "projectId">;

/** A generated act as the outline stores it: its scenes (objects only) under `scenes`, no ids. */
function generatedAct(act: JsonObject): JsonObject {
  const rest: JsonObject = { ...act };
  delete rest.id;
  delete rest.chapters;
  const list = Array.isArray(act.scenes) ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
  const scenes = list.filter(isJsonObject).map((raw) => {
    const scene: OutlineScene = { ...raw };
    delete scene.id;
    if ("emotionalIntensity" in scene) scene.emotionalIntensity = intensityFrom(scene.emotionalIntensity);
    return scene;
  });
  return { ...rest, scenes };
}

/**
 * The batch from a model's answer text. Throws "Invalid outline format: missing acts array" when
 * the answer holds no list of acts (or none of its acts is an object); a parse failure throws the
 * parser's error. Characters need a name, world elements a name, consistency items a title and a
 * content; the others are left out.
 */
export function outlineBatchFromAnswer(jsonText: string): Batch {
  const answer: unknown = JSON.parse(jsonText);
  const rawActs = isJsonObject(answer) && Array.isArray(answer.acts) ? answer.acts.filter(isJsonObject) : [];
  if (rawActs.length === 0) throw new Error(GENERATION_TEXTS.missingActs);
  const body = answer as JsonObject;
  const list = (key: string) => (Array.isArray(body[key]) ? (body[key] as unknown[]).filter(isJsonObject) : []);

  const characters = list("characters").flatMap((raw) => {
    const name = filled(raw.name);
    if (name === null) return [];
    const character: Batch["characters"][number] = { name };
    for (const key of CHARACTER_KEYS) character[key] = textFrom(raw[key]);
    return [character];
  });
  const worldElements = list("worldElements").flatMap((raw) => {
    const name = filled(raw.name);
    return name === null ? [] : [{ name, type: normalizeWorldType(raw.type), description: textFrom(raw.description) ?? "" }];
  });
  const consistencyItems = list("consistencyItems").flatMap((raw) => {
    const title = filled(raw.title);
    const content = filled(raw.content);
    return title === null || content === null ? [] : [{ category: normalizeConsistencyCategory(raw.category), title, content }];
  });
  return { outline: { acts: rawActs.map(generatedAct) }, characters, worldElements, consistencyItems };
}
