// The two system prompts of the chat: the Writing Assistant's digest of the whole story bible, packed
// section by section into the model's context budget, and the prompt that lets the model speak as one
// character. Both are plain functions of the stored records; nothing here calls the core.
import { buildBinderTree, flattenBinderTree, readingOrder, type Chapter } from "../../../lib/binder-tree";
import {
  characterDisplayName,
  characterMentionedIn,
  characterProfileFields,
  isStructuredProfile,
  namesMentionedIn,
  normalizeCharacterProfile,
  normalizeCustomFields,
} from "../../../lib/character-template";
import { relationshipLabel } from "../../../lib/relationships";
import { countWords } from "../../../lib/word-count";

type Obj = Record<string, unknown>;

/** The parts of a project the prompts read. */
export interface PromptProject {
  title: string;
  idea: string | null;
  style: unknown;
  outline: unknown;
}

export interface PromptCharacter {
  id: string;
  payload: unknown;
}

export interface PromptWorldItem {
  name: string;
  type: string;
  data: unknown;
}

export interface PromptConsistencyItem {
  category: string;
  title: string;
  content: string;
}

export interface PromptCompass {
  theme: string | null;
  centralConflict: string | null;
  worldRules: unknown;
  characterGoals: unknown;
}

export interface PromptRelationship {
  characterId1: string;
  characterId2: string;
  type: string;
  description: string | null;
  dynamics: string | null;
  history: string | null;
}

/** Everything the Writing Assistant's prompt is built from. */
export interface AssistantPromptInput {
  project: PromptProject;
  characters: readonly PromptCharacter[];
  worldItems: readonly PromptWorldItem[];
  consistencyItems: readonly PromptConsistencyItem[];
  compass: PromptCompass | null;
  nodes: readonly Chapter[];
  relationships: readonly PromptRelationship[];
  question: string;
  /** In characters (UTF-16 code units); 3000 when left out. */
  budget?: number;
}

export const DEFAULT_PROMPT_BUDGET = 3000;

const isObject = (value: unknown): value is Obj => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

/**
 * A value as one short line: not a text gives ""; otherwise trimmed, every run of line feeds with
 * the white space around it becomes one space, and a text longer than `length` keeps its first
 * `length` characters followed by "...".
 */
export function squashText(value: unknown, length: number): string {
  if (typeof value !== "string") return "";
  const flat = value.trim().replace(/\s*\n[\s]*/g, " ");
  return flat.length > length ? `${flat.slice(0, length)}...` : flat;
}

// ---------------------------------------------------------------------------------------------
// Writing Assistant

const STYLE_LINES: Array<[string, string]> = [
  ["genre", "Genre: "],
  ["tone", "Tone: "],
  ["audience", "Target audience: "],
  ["pov", "POV: "],
  ["tense", "Tense: "],
  ["voice", "Voice: "],
];

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string" && v.trim() !== "") : [];

function headText(project: PromptProject, compass: PromptCompass | null): string {
  const lines = [
    `You are an AI writing assistant for Tallowind, helping the author with their story: "${project.title}".`,
    "",
  ];
  if (text(project.idea) !== "") lines.push("STORY PREMISE:", squashText(project.idea, 2000), "");
  if (isObject(project.style)) {
    const style = project.style;
    const present = STYLE_LINES.filter(([key]) => text(style[key]) !== "");
    if (present.length > 0) {
      lines.push("STYLE:", ...present.map(([key, label]) => `- ${label}${text(style[key])}`), "");
    }
    const guidelines = isObject(style.guidelines) ? style.guidelines : {};
    const dos = textList(guidelines.dos);
    const donts = textList(guidelines.donts);
    if (dos.length > 0 || donts.length > 0) {
      lines.push("STYLE GUIDELINES:");
      if (dos.length > 0) lines.push(`- Do: ${dos.join(", ")}`);
      if (donts.length > 0) lines.push(`- Don't: ${donts.join(", ")}`);
      lines.push("");
    }
  }
  if (compass) {
    const rules = textList(compass.worldRules);
    const goals = isObject(compass.characterGoals)
      ? Object.entries(compass.characterGoals).filter(([, goal]) => text(goal) !== "")
      : [];
    const compassLines: string[] = [];
    if (text(compass.theme) !== "") compassLines.push(`- Theme: ${text(compass.theme)}`);
    if (text(compass.centralConflict) !== "") compassLines.push(`- Central conflict: ${text(compass.centralConflict)}`);
    if (rules.length > 0) compassLines.push(`- World rules: ${rules.join("; ")}`);
    if (goals.length > 0) {
      compassLines.push(`- Character goals: ${goals.map(([name, goal]) => `${name}: ${text(goal)}`).join("; ")}`);
    }
    if (compassLines.length > 0) lines.push("STORY COMPASS (keep the story aligned with these):", ...compassLines, "");
  }
  return lines.join("\n");
}

export const ASSISTANT_INSTRUCTIONS = [
  "INSTRUCTIONS:",
  "- Treat the material above as your memory of this project and answer from it.",
  "- When asked where something happens, name the act and scene.",
  "- When a detail is missing from the material, say so plainly and name the tab where the author can fill it in (Characters, World, Outline, Consistency, Compass or Draft). Do not guess.",
  "- Use ONLY names that appear in the material above, exactly as written. NEVER invent people, spouses, children, family members, surnames, or relationships. Where the material is silent, say \"your project doesn't specify\" instead of filling the gap.",
  "- Characters with similar names are different people; never merge them.",
  "- Answer in plain conversational prose. No markdown tables, no HTML tags, no heading syntax. Short hyphen lists are fine.",
  "- Refer to characters by name and stay consistent with the established world and rules.",
  "- Be creative, encouraging and actionable.",
].join("\n");

/** One section of the digest: its heading, its entries (each one or more lines) and its left-out label. */
interface Section {
  heading: string;
  entries: string[];
  leftOutLabel: string | null;
}

function outlineEntries(outline: unknown): string[] {
  if (!isObject(outline) || !Array.isArray(outline.acts)) return [];
  const entries: string[] = [];
  outline.acts.forEach((act: unknown, actIndex) => {
    if (!isObject(act)) return;
    const i = actIndex + 1;
    const title = typeof act.title === "string" ? act.title : "Untitled";
    const description = squashText(act.description, 300);
    entries.push(`- Act ${i}: ${title}${description !== "" ? `: ${description}` : ""}`);
    const scenes = Array.isArray(act.scenes) ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
    scenes.forEach((scene: unknown, sceneIndex) => {
      if (!isObject(scene)) return;
      const j = sceneIndex + 1;
      const sceneTitle = text(scene.title) || "(untitled scene)";
      const summary = squashText(scene.summary, 400);
      let entry = `  - Act ${i}, Scene ${j}: ${sceneTitle}${summary !== "" ? ` — ${summary}` : ""}`;
      const details = (
        [
          ["POV: ", scene.pov, 60],
          ["Setting: ", scene.setting, 150],
          ["Purpose: ", scene.purpose, 200],
          ["Conflict: ", scene.conflict, 200],
          ["Outcome: ", scene.outcome, 200],
        ] as Array<[string, unknown, number]>
      )
        .map(([label, value, length]) => [label, squashText(value, length)])
        .filter(([, value]) => value !== "")
        .map(([label, value]) => label + value);
      if (details.length > 0) entry += `\n      ${details.join(" | ")}`;
      entries.push(entry);
    });
  });
  return entries;
}

/** The name a prompt calls a character by: the profile's full name, else its display name. */
function promptName(payload: unknown): string {
  return normalizeCharacterProfile(payload).coreInfo.fullName.trim() || characterDisplayName(payload);
}

/** Stable order by descending score. */
function byScore<T>(items: readonly T[], score: (item: T) => number): T[] {
  return items
    .map((item, index) => ({ item, index, score: score(item) }))
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .map(({ item }) => item);
}

function characterEntry(character: PromptCharacter): string {
  const fields = characterProfileFields(character.payload);
  const logline = fields.find((field) => field.label === "Logline");
  const lines = [`- ${promptName(character.payload)}${logline ? ` — ${squashText(logline.value, 2000)}` : ""}`];
  for (const field of fields) {
    if (field !== logline) lines.push(`    ${field.label}: ${squashText(field.value, 2000)}`);
  }
  return lines.join("\n");
}

function relationshipEntries(relationships: readonly PromptRelationship[], characters: readonly PromptCharacter[]): string[] {
  const byId = new Map(characters.map((c) => [c.id, c]));
  const entries: string[] = [];
  for (const link of relationships) {
    const first = byId.get(link.characterId1);
    const second = byId.get(link.characterId2);
    if (!first || !second) continue;
    const notes = [link.description, link.dynamics, link.history].map((v) => squashText(v, 600)).filter((v) => v !== "");
    entries.push(
      `- ${promptName(first.payload)} and ${promptName(second.payload)} — ${relationshipLabel(link.type)}` +
        (notes.length > 0 ? `: ${notes.join(" | ")}` : ""),
    );
  }
  return entries;
}

/** "socialStructure" → "Social Structure". */
export function keyLabel(key: string): string {
  const spaced = key.replace(/([A-Z])/g, " $1").trim();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

function worldEntry(item: PromptWorldItem): string {
  const lines = [`- ${item.name} (${item.type})`];
  const data = isObject(item.data) ? item.data : {};
  const description = squashText(data.description, 600);
  if (description !== "") lines.push(`    ${description}`);
  for (const key of Object.keys(data).sort()) {
    if (key === "description") continue;
    const value = squashText(data[key], 250);
    if (value !== "") lines.push(`    ${keyLabel(key)}: ${value}`);
  }
  return lines.join("\n");
}

const KIND_LABELS: Record<string, string> = { FOLDER: "Folder", PART: "Part", SCENE: "Scene" };
const kindLabel = (nodeType: string) => KIND_LABELS[nodeType] ?? "Chapter";

function manuscriptEntries(nodes: readonly Chapter[]): string[] {
  return flattenBinderTree(buildBinderTree(nodes), false).map(({ node, depth }) => {
    const words = countWords((node.content ?? "").trim());
    return `${"  ".repeat(depth)}- [${kindLabel(node.nodeType)}] ${node.title}${words > 0 ? ` (${words} words)` : ""}`;
  });
}

function recentEntry(node: Chapter): string {
  const content = (node.content ?? "").trim();
  const tail = content === "" ? "(empty)" : `...${content.slice(-600).replace(/\n+/g, " ")}`;
  return `- ${node.nodeType === "SCENE" ? "Scene" : "Chapter"}: ${node.title} — ${tail}`;
}

/** The digest's sections in their order, each only when it has something to say. */
function assistantSections(input: AssistantPromptInput): Section[] {
  const recent = readingOrder(buildBinderTree(input.nodes)).slice(-3);
  const recentText = recent.map((node) => node.content ?? "").join(" ");
  const question = input.question;
  const sections: Section[] = [];
  const add = (heading: string, entries: string[], leftOutLabel: string | null) => {
    if (entries.length > 0) sections.push({ heading, entries, leftOutLabel });
  };

  add("STORY STRUCTURE (acts and scenes, in order):", outlineEntries(input.project.outline), "more outline entries");
  const characters = byScore(
    input.characters,
    (c) => (characterMentionedIn(c.payload, question) ? 2 : 0) + (characterMentionedIn(c.payload, recentText) ? 1 : 0),
  );
  add("CHARACTERS (the complete cast you know about):", characters.map(characterEntry), "more characters");
  add(
    "CHARACTER RELATIONSHIPS (explicit links the author recorded):",
    relationshipEntries(input.relationships, input.characters),
    "more relationships",
  );
  const world = byScore(
    input.worldItems,
    (item) => (namesMentionedIn([item.name], question) ? 2 : 0) + (namesMentionedIn([item.name], recentText) ? 1 : 0),
  );
  add("WORLD ELEMENTS:", world.map(worldEntry), "more world elements");
  add(
    "CONSISTENCY RULES (established facts that must stay true):",
    input.consistencyItems.map((item) => `- [${item.category}] ${item.title}: ${squashText(item.content, 500)}`),
    "more consistency rules",
  );
  add("MANUSCRIPT STRUCTURE:", manuscriptEntries(input.nodes), "more binder nodes");
  add("RECENT WRITING (latest content for continuity):", recent.map(recentEntry), null);
  return sections;
}

const leftOutLine = (count: number, label: string) =>
  `  ... and ${count} ${label} (not shown; ask about one by name and it will be included)`;

/**
 * The sections that fit into `room` characters, in order, as text blocks. A section whose heading
 * or first entry does not fit ends the packing; entries are taken in order until one does not fit,
 * and a note says how many were left out.
 */
function packSections(sections: readonly Section[], room: number): string[] {
  const packed: string[] = [];
  for (const section of sections) {
    let cost = section.heading.length + 1;
    if (room <= cost) break;
    const chosen: string[] = [];
    for (const entry of section.entries) {
      if (cost + entry.length + 1 > room) break;
      chosen.push(entry);
      cost += entry.length + 1;
    }
    if (chosen.length === 0) break;
    if (chosen.length < section.entries.length && section.leftOutLabel !== null) {
      // The model must learn that entries were left out, or it takes the list for complete: the
      // last entries give way to the note when that lets it fit (at least one entry stays).
      let note = leftOutLine(section.entries.length - chosen.length, section.leftOutLabel);
      while (cost + note.length + 1 > room && chosen.length > 1) {
        cost -= chosen.pop()!.length + 1;
        note = leftOutLine(section.entries.length - chosen.length, section.leftOutLabel);
      }
      if (cost + note.length + 1 <= room) {
        chosen.push(note);
        cost += note.length + 1;
      }
    }
    packed.push([section.heading, ...chosen, ""].join("\n"));
    room -= cost + 1;
  }
  return packed;
}

/** The Writing Assistant's system prompt: head, the sections that fit the budget, instructions. */
export function buildAssistantPrompt(input: AssistantPromptInput): string {
  const budget = input.budget ?? DEFAULT_PROMPT_BUDGET;
  const head = headText(input.project, input.compass);
  const room = budget - head.length - ASSISTANT_INSTRUCTIONS.length - 2;
  return [head, ...packSections(assistantSections(input), room), ASSISTANT_INSTRUCTIONS].join("\n");
}

// ---------------------------------------------------------------------------------------------
// In-character chat

const STRUCTURED_IDENTITY: Array<[string, string]> = [
  ["Also known as", "coreInfo.aliases"],
  ["Age", "coreInfo.age"],
  ["Profession", "coreInfo.profession"],
  ["Location", "coreInfo.currentLocation"],
  ["Appearance", "coreInfo.physicalDescription"],
  ["Background", "coreInfo.background"],
  ["Role in story", "narrative.logline"],
  ["Temperament", "psychological.coreTemperament"],
  ["Personality type", "psychological.personalityType"],
  ["Mannerisms", "psychological.mannerisms"],
  ["Strengths", "psychological.strengths"],
  ["Weaknesses", "psychological.weaknesses"],
  ["Things you like", "psychological.likes"],
  ["Things you dislike", "psychological.dislikes"],
  ["Core conflict", "motivation.coreConflict"],
  ["External goal", "motivation.external.goal"],
  ["External motivation", "motivation.external.motivation"],
  ["Internal goal", "motivation.internal.goal"],
  ["Internal conflict", "motivation.internal.conflict"],
  ["Where you started", "arc.startingPoint"],
  ["Your growth", "arc.growth"],
  ["Family", "relationships.family"],
  ["Friends", "relationships.friendships"],
  ["Enemies", "relationships.enemies"],
  ["Romantic", "relationships.romantic"],
  ["Things you say", "quickRef.distinctiveQuotes"],
  ["Fears", "quickRef.fears"],
  ["Dreams", "quickRef.dreams"],
  ["Secrets (you know these but rarely reveal them)", "quickRef.secrets"],
  ["Additional", "quickRef.otherNotes"],
];

const FLAT_IDENTITY: Array<[string, string]> = [
  ["Role", "role"],
  ["Age", "age"],
  ["Gender", "gender"],
  ["Appearance", "appearance"],
  ["Background", "background"],
  ["Personality", "personality"],
  ["Motivations", "motivations"],
  ["Voice and speech", "voice"],
  ["Habits", "habits"],
  ["Skills", "skills"],
  ["Weaknesses", "weaknesses"],
  ["Things you like", "likes"],
  ["Things you dislike", "dislikes"],
  ["Secrets (you know these but rarely reveal them)", "secrets"],
  ["Relationships", "relationships"],
  ["Your arc", "arc"],
  ["Notes", "notes"],
];

/** The value at a dotted path of a stored profile; a missing section gives undefined. */
function at(payload: Obj, path: string): unknown {
  let value: unknown = payload;
  for (const key of path.split(".")) {
    if (!isObject(value)) return undefined;
    value = value[key];
  }
  return value;
}

function identityLines(payload: unknown): string[] {
  if (!isObject(payload)) return [];
  const structured = isStructuredProfile(payload);
  const lines: string[] = [];
  for (const [label, path] of structured ? STRUCTURED_IDENTITY : FLAT_IDENTITY) {
    const value = text(at(payload, path));
    if (value !== "") lines.push(`- ${label}: ${value}`);
  }
  if (structured) {
    for (const field of normalizeCustomFields(payload.customFields)) {
      if (field.label.trim() !== "" && field.value.trim() !== "") lines.push(`- ${field.label.trim()}: ${field.value.trim()}`);
    }
  }
  return lines;
}

function characterInstructions(name: string): string {
  return [
    "INSTRUCTIONS:",
    `- Speak as ${name}. Use first person.`,
    "- Match your tone, vocabulary and emotional range to the profile above.",
    `- When asked about something ${name} would not know, answer the way ${name} would: with curiosity, doubt or a guess, never with outside knowledge.`,
    "- Keep responses conversational, not a wall of exposition.",
  ].join("\n");
}

/** The prompt that makes the model speak as `character`, its identity cut to the budget. */
export function buildCharacterPrompt(project: PromptProject, character: PromptCharacter, budget = DEFAULT_PROMPT_BUDGET): string {
  const name = characterDisplayName(character.payload);
  const style = isObject(project.style) ? project.style : {};
  const idea = text(project.idea);
  const identity = [
    `You are ${name}, a character in the story "${project.title}".`,
    "Stay in character at all times and answer in the first person, with your own voice, vocabulary and emotional patterns.",
    "Never break the fourth wall, never call yourself an AI and never discuss the story from outside it. You ARE this person.",
    "",
    "WORLD CONTEXT:",
    `- Story: "${project.title}"`,
    ...(text(style.genre) !== "" ? [`- Genre: ${text(style.genre)}`] : []),
    ...(text(style.tone) !== "" ? [`- Tone: ${text(style.tone)}`] : []),
    ...(idea !== "" ? [`- Premise: ${idea.slice(0, 300)}`] : []),
    "",
    `YOUR IDENTITY — ${name}:`,
    ...identityLines(character.payload),
  ].join("\n");
  const instructions = characterInstructions(name);
  const room = budget - instructions.length - 2;
  const fitted = identity.length > room && room > 0 ? `${identity.slice(0, room)}\n...` : identity;
  return `${fitted}\n\n${instructions}`;
}
