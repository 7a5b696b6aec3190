// The prompts of the Draft tab's AI drafting and revisions: the world context (compass, character
// canon, world-building, consistency rules), the outline summary and the open scene's details, the
// endings of the previous chapters, and the messages of the draft, the whole-text revisions and the
// selection edits. Pure functions over the records the tab reads.
import type { ChatMessage } from "../../../ai";
import type { ModelProfile } from "../../../ai";
import { buildBinderTree, readingOrder, type Chapter } from "../../../lib/binder-tree";
import {
  characterDisplayName,
  characterMentionedIn,
  namesMentionedIn,
  normalizeCharacterProfile,
  profileExtraLines,
} from "../../../lib/character-template";
import type { MatchedScene } from "../../../lib/outline/matched-scene";
import { scenesFirst, textOf, type StoredAct } from "../../../lib/outline/outline";
import { relationshipLabel } from "../../../lib/relationships";

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const filled = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

export interface CharacterRow {
  id: string;
  payload: unknown;
}
export interface WorldItemRow {
  type: string;
  name: string;
  data: unknown;
}
export interface ConsistencyRow {
  category: string;
  title: string;
  content: string;
}
export interface CompassRow {
  theme: string | null;
  centralConflict: string | null;
  worldRules: unknown;
  characterGoals: unknown;
}
export interface RelationshipRow {
  characterId1: string;
  characterId2: string;
  type: string;
  description: string | null;
  dynamics: string | null;
}

/** What the inspector shows of the last draft's context; characters keep their ids. */
export interface AiContextRecord {
  matchedCharacters: Array<{ id: string; name: string }>;
  otherCharacters: Array<{ id: string; name: string }>;
  matchedWorldItems: string[];
  otherWorldItems: string[];
  consistencyRules: string[];
  hasCompass: boolean;
  builtAt: number;
}

export interface WorldContextInput {
  characters: readonly CharacterRow[];
  worldItems: readonly WorldItemRow[];
  consistencyItems: readonly ConsistencyRow[];
  compass: CompassRow | null;
  relationships: readonly RelationshipRow[];
  /** The editor text: what it mentions comes first. */
  text: string;
  now: number;
}

function compassBlock(compass: CompassRow | null): string {
  if (!compass) return "";
  const lines: string[] = [];
  if (filled(compass.theme)) lines.push(`Theme: ${compass.theme}`);
  if (filled(compass.centralConflict)) lines.push(`Central Conflict: ${compass.centralConflict}`);
  if (Array.isArray(compass.worldRules) && compass.worldRules.length > 0) {
    lines.push(`World Rules: ${compass.worldRules.join("; ")}`);
  }
  if (isRecord(compass.characterGoals) && Object.keys(compass.characterGoals).length > 0) {
    const goals = Object.entries(compass.characterGoals).map(([key, value]) => `${key}: ${String(value)}`);
    lines.push(`Character Goals: ${goals.join("; ")}`);
  }
  return lines.length === 0 ? "" : ["## Story Compass", ...lines].join("\n");
}

/** The lines describing one character, from the normalised profile. */
export function characterLines(payload: unknown): string[] {
  const profile = normalizeCharacterProfile(payload);
  const core = profile.coreInfo;
  const name = core.fullName.trim() || "Unnamed Character";
  const ownRole = isRecord(payload) && typeof payload.role === "string" ? payload.role.trim() : "";
  const role = ownRole || core.profession.trim();
  const lines = [`### ${name}${role ? ` — ${role}` : ""}`];
  const add = (label: string, value: string) => {
    if (value.trim() !== "") lines.push(`${label}${value.trim()}`);
  };
  add("Aliases / nicknames: ", core.aliases);
  add("Gender: ", core.gender);
  add("Age: ", core.age);
  add("Physical: ", core.physicalDescription);
  if (core.profession.trim() !== role) add("Profession: ", core.profession);
  add("Personality: ", profile.psychological.coreTemperament);
  add("Strengths: ", profile.psychological.strengths);
  add("Weaknesses: ", profile.psychological.weaknesses);
  lines.push(...profileExtraLines(profile));
  add("Core conflict: ", profile.motivation.coreConflict);
  add("Motivation: ", profile.motivation.external.motivation);
  add("Goal: ", profile.motivation.external.goal);
  add("Background: ", core.background);
  add("Family: ", profile.relationships.family);
  const arc: string[] = [];
  if (profile.arc.startingPoint.trim()) arc.push(`start: ${profile.arc.startingPoint.trim()}`);
  if (profile.arc.endState.trim()) arc.push(`end: ${profile.arc.endState.trim()}`);
  if (arc.length > 0) lines.push(`Arc: ${arc.join(" → ")}`);
  return lines;
}

export const CANON_HEADING =
  '## CHARACTER CANON — these are the ONLY characters in this story, and the facts about each are CANONICAL. The user has authored them. You may not invent, alter, contradict, or "improve" any of these details:';

export const HARD_RULES = [
  "⚠️ HARD RULES — failure to follow these is treated as a defect:",
  "- Use ONLY the names listed above. Do not invent new named characters; do not change existing names.",
  "- Keep every listed fact as written: a character's age, gender, physical features, profession, motivation and stated relationships never change. Treat them like historical record.",
  "- For example: a character listed as 34 stays 34, a listed blacksmith does not become a merchant, and two listed siblings are never written as strangers.",
  "- When the scene needs a person who is not on the list (a guard, a shopkeeper, a passer-by), do NOT invent a name. Emit the placeholder `[NEW_CHARACTER:role]` exactly as written, where `role` describes who they are in 1–4 words. For example: [NEW_CHARACTER:innkeeper] or [NEW_CHARACTER:night watchman].",
  "- Use the SAME placeholder text for repeated references to the same person within a chapter. The user resolves these post-draft.",
].join("\n");

function charactersBlock(characters: readonly CharacterRow[], relationships: readonly RelationshipRow[], mentioned: Set<string>): string {
  if (characters.length === 0) return "";
  const ordered = [...characters.filter((c) => mentioned.has(c.id)), ...characters.filter((c) => !mentioned.has(c.id))];
  const parts = [CANON_HEADING, ordered.map((c) => characterLines(c.payload).join("\n")).join("\n\n")];
  const names = new Map(characters.map((c) => [c.id, characterDisplayName(c.payload)]));
  const links = relationships
    .filter((r) => names.has(r.characterId1) && names.has(r.characterId2))
    .map((r) => {
      const notes = [r.description, r.dynamics].map(filled).filter((t) => t !== "");
      return `- ${names.get(r.characterId1)} and ${names.get(r.characterId2)} — ${relationshipLabel(r.type)}${notes.length > 0 ? `: ${notes.join(" | ")}` : ""}`;
    });
  if (links.length > 0) parts.push(["### Established relationships between these characters (canonical):", ...links].join("\n"));
  parts.push(HARD_RULES);
  return parts.join("\n\n");
}

function worldBlock(items: readonly WorldItemRow[], mentioned: Set<WorldItemRow>): string {
  if (items.length === 0) return "";
  const ordered = [...items.filter((i) => mentioned.has(i)), ...items.filter((i) => !mentioned.has(i))];
  const groups = new Map<string, string[]>();
  for (const item of ordered) {
    const description = isRecord(item.data) ? filled(item.data.description) : "";
    const line = `- ${item.name}${description ? `: ${description}` : ""}`;
    const group = groups.get(item.type);
    if (group) group.push(line);
    else groups.set(item.type, [line]);
  }
  const sections = [...groups].map(([type, lines]) => [`### ${type.replace(/_/g, " ")}`, ...lines].join("\n"));
  return `## Worldbuilding\n${sections.join("\n\n")}`;
}

function consistencyBlock(items: readonly ConsistencyRow[]): string {
  if (items.length === 0) return "";
  return ["## Consistency Rules", ...items.map((i) => `- [${i.category}] ${i.title}: ${i.content}`)].join("\n");
}

/** The world context block and the record the inspector shows. */
export function buildWorldContext(input: WorldContextInput): { text: string; record: AiContextRecord } {
  const mentionedCharacters = new Set(input.characters.filter((c) => characterMentionedIn(c.payload, input.text)).map((c) => c.id));
  const mentionedItems = new Set(input.worldItems.filter((i) => i.name.trim() !== "" && namesMentionedIn([i.name.trim()], input.text)));
  const blocks = [
    compassBlock(input.compass),
    charactersBlock(input.characters, input.relationships, mentionedCharacters),
    worldBlock(input.worldItems, mentionedItems),
    consistencyBlock(input.consistencyItems),
  ].filter((b) => b !== "");
  const named = (c: CharacterRow) => ({ id: c.id, name: characterDisplayName(c.payload) });
  return {
    text: blocks.join("\n\n"),
    record: {
      matchedCharacters: input.characters.filter((c) => mentionedCharacters.has(c.id)).map(named),
      otherCharacters: input.characters.filter((c) => !mentionedCharacters.has(c.id)).map(named),
      matchedWorldItems: input.worldItems.filter((i) => mentionedItems.has(i)).map((i) => i.name),
      otherWorldItems: input.worldItems.filter((i) => !mentionedItems.has(i)).map((i) => i.name),
      consistencyRules: input.consistencyItems.map((i) => i.title),
      hasCompass: input.compass !== null,
      builtAt: input.now,
    },
  };
}

/** The open scene's outline details, one line per value present; "" without a scene. */
export function sceneDetails(scene: MatchedScene | null): string {
  if (!scene) return "";
  const lines: string[] = [];
  const add = (label: string, value: unknown) => {
    if (filled(value) !== "") lines.push(`${label}: ${textOf(value)}`);
  };
  add("Act", scene.actTitle);
  add("Scene", scene.title);
  add("Summary", scene.summary);
  add("Purpose", scene.purpose);
  add("Conflict", scene.conflict);
  add("Outcome", scene.outcome);
  add("Setting", scene.setting);
  add("POV", scene.pov);
  if (filled(scene.emotionalTarget) !== "") {
    const intensity = scene.emotionalIntensity;
    const suffix = typeof intensity === "number" && Number.isFinite(intensity) ? ` (intensity ${intensity}/10)` : "";
    lines.push(`Emotional Target: ${scene.emotionalTarget}${suffix}`);
  }
  return lines.join("\n");
}

/** The whole outline in brief; "" without acts. */
export function outlineSummary(acts: readonly StoredAct[]): string {
  if (acts.length === 0) return "";
  const sections = acts.map((act) => {
    const lines = [`### ${filled(act.title) || "Untitled Act"}`];
    scenesFirst(act).forEach((scene, at) => {
      const summary = filled(scene.summary);
      lines.push(`  ${at + 1}. ${filled(scene.title) || `Scene ${at + 1}`}${summary ? ` — ${summary}` : ""}`);
    });
    return lines.join("\n");
  });
  return `## Story Outline\n${sections.join("\n\n")}`;
}

export const PREVIOUS_ENDING_CHARS = 500;

/** The endings of the up to `count` nodes before the open one in reading order. */
export function previousContent(nodes: readonly Chapter[], openId: string | null, count: number): string {
  if (!openId) return "";
  const order = readingOrder(buildBinderTree(nodes));
  const at = order.findIndex((n) => n.id === openId);
  if (at <= 0) return "";
  const entries = order
    .slice(Math.max(0, at - count), at)
    .filter((n) => (n.content ?? "").trim() !== "")
    .map((n) => {
      const body = (n.content ?? "").trim();
      const ending = body.length > PREVIOUS_ENDING_CHARS ? `${body.slice(-PREVIOUS_ENDING_CHARS)}...` : body;
      return `### ${n.nodeType === "SCENE" ? "Scene" : "Chapter"}: ${n.title}\n...${ending}`;
    });
  return entries.length === 0 ? "" : `## Previous Content (endings for continuity)\n\n${entries.join("\n\n")}`;
}

export const DRAFT_SYSTEM =
  "You are a creative writing assistant that helps authors draft compelling narrative chapters. Write vivid, engaging prose. Do not include chapter titles or headers in the output - just the narrative text. You MUST use the characters, locations, and world details provided — do NOT invent new characters or settings. Follow the story outline closely.";

export interface DraftPromptInput {
  storyContext: string;
  worldContext: string;
  outlineSummary: string;
  sceneDetails: string;
  previousContent: string;
  nodeType: string;
  title: string;
  profile: Pick<ModelProfile, "sceneWordTarget" | "chapterWordTarget">;
}

export function draftMessages(input: DraftPromptInput): ChatMessage[] {
  const scene = input.nodeType === "SCENE";
  const blocks = [
    input.storyContext,
    input.worldContext,
    input.outlineSummary,
    input.sceneDetails ? `## Current Scene Details\n${input.sceneDetails}` : "",
    input.previousContent,
  ].filter((b) => b.trim() !== "");
  const [min, max] = scene ? input.profile.sceneWordTarget : input.profile.chapterWordTarget;
  const follow = input.sceneDetails
    ? "Follow the current scene details above closely — hit the emotional target, incorporate the conflict, and deliver the intended outcome."
    : "Follow the story outline above.";
  const ask =
    `Write a compelling ${scene ? "scene" : "chapter"} titled '${input.title}'. ${follow}` +
    ` Write ${min}-${max} words of ${scene ? "focused " : ""}narrative prose. Use ONLY the characters and world elements described above. Make it engaging with vivid descriptions, dialogue, and emotion.`;
  return [
    { role: "system", content: DRAFT_SYSTEM },
    { role: "user", content: [...blocks, ask].join("\n\n") },
  ];
}

export type RefineAction = "polish" | "expand" | "shorten";

export const REFINE_ACTIONS: Record<RefineAction, { instruction: string; label: string }> = {
  polish: {
    instruction:
      "Polish and improve this text. Fix awkward phrasing, improve word choice, and enhance flow. Keep the same length and meaning.",
    label: "Polish",
  },
  expand: {
    instruction:
      "Expand this text with more detail, description, and depth. Add sensory details and emotional depth. Roughly double the length.",
    label: "Expand",
  },
  shorten: {
    instruction: "Condense this text while preserving the key ideas and best writing. Cut filler, tighten prose. Reduce by about 30%.",
    label: "Shorten",
  },
};

export function refineMessages(action: RefineAction, text: string): ChatMessage[] {
  return [
    { role: "system", content: "You are a helpful writing assistant that refines and improves prose." },
    { role: "user", content: `${REFINE_ACTIONS[action].instruction}\n\n${text}` },
  ];
}

export type SelectionKind = "refine" | "expand" | "replace" | "insert" | "custom";

const SELECTION_INSTRUCTIONS: Record<Exclude<SelectionKind, "custom">, { instruction: string; label: string }> = {
  refine: {
    instruction:
      "Polish and refine ONLY this selected passage. Improve word choice, rhythm, and clarity. Keep the same meaning and approximate length. Return ONLY the refined text, nothing else.",
    label: "Refine selection",
  },
  expand: {
    instruction:
      "Expand this selected passage with more detail, sensory description, and emotional depth. Roughly double its length. Return ONLY the expanded text, nothing else.",
    label: "Expand selection",
  },
  replace: {
    instruction:
      "Completely rewrite this selected passage with a fresh approach. Keep the same story beats but find new ways to express them. Return ONLY the replacement text, nothing else.",
    label: "Rewrite selection",
  },
  insert: {
    instruction:
      "Write a brief paragraph to insert AFTER this passage, continuing the scene naturally. Return ONLY the new paragraph, nothing else.",
    label: "Insert after selection",
  },
};

export const CUSTOM_LABEL_CHARS = 60;

/** The review dialog's label of a selection edit. */
export function selectionLabel(kind: SelectionKind, instruction = ""): string {
  if (kind !== "custom") return SELECTION_INSTRUCTIONS[kind].label;
  const cut = instruction.length > CUSTOM_LABEL_CHARS ? `${instruction.slice(0, CUSTOM_LABEL_CHARS)}…` : instruction;
  return `Custom: ${cut}`;
}

export function selectionMessages(kind: SelectionKind, selected: string, instruction = ""): ChatMessage[] {
  const ask =
    kind === "custom"
      ? `Apply this edit to the selected passage: ${instruction}\n\nReturn ONLY the resulting text, nothing else.`
      : SELECTION_INSTRUCTIONS[kind].instruction;
  return [
    { role: "system", content: "You are a precise prose editor. Return only the requested text with no explanation, no quotes, no preamble." },
    { role: "user", content: `${ask}\n\n${kind === "insert" ? "Passage:" : "Selected passage:"}\n"${selected}"` },
  ];
}

// The pairs of outer quotes a model may echo from the quoted passage: straight and curly.
const QUOTE_PAIRS: [string, string][] = [
  ['"', '"'],
  ["\u201C", "\u201D"],
];
const DOUBLE_QUOTE_CHARS = /["\u201C\u201D]/;

/**
 * A selection edit's answer without one pair of outer double quotes that the model echoed from the
 * prompt (the passage is sent inside quotes, and small models answer in kind), when the selection
 * itself was not quoted. Quotes inside the answer mean dialogue, so such an answer is left as it is.
 */
export function withoutEchoedQuotes(answer: string, selected: string): string {
  const selection = selected.trim();
  for (const [open, close] of QUOTE_PAIRS) {
    if (answer.length < 3 || !answer.startsWith(open) || !answer.endsWith(close)) continue;
    if (selection.startsWith(open) && selection.endsWith(close)) return answer;
    const inner = answer.slice(open.length, answer.length - close.length);
    return DOUBLE_QUOTE_CHARS.test(inner) ? answer : inner.trim();
  }
  return answer;
}
