// The model's reading of an imported manuscript: excerpts within a word budget, the request, and
// the cleaning of its answer into a proposal; and the plain proposal made without the model.

import { parseModelJson } from "../../ai/json-extract";
import type { ChatMessage } from "../../ai/providers";
import { runChat } from "../../ai/run-chat";
import { emptyCharacterProfile, type CharacterProfile } from "../../lib/character-template";

export interface ParsedManuscript {
  fileName: string;
  wordCount: number;
  chapters: { title: string; content: string }[];
}

export interface AnalysisChapter {
  title: string;
  summary: string;
  scenes: unknown[];
}

export interface AnalysisAct {
  title: string;
  description: string;
  chapters: AnalysisChapter[];
}

type Entry = Record<string, unknown>;

export interface ManuscriptAnalysis {
  title: string;
  idea: string;
  genre: string;
  tone: string;
  pov: string;
  tense: string;
  themes: unknown[];
  outline: AnalysisAct[];
  characters: Entry[];
  worldbuilding: Entry[];
  consistency: Entry[];
  timeline: Entry[];
  relationships: Entry[];
}

const EXCERPT_BUDGET = 3000;
const EXCERPT_CAP = 150;

/** Excerpts of every chapter within a budget of 3,000 words, at most 150 words each. */
export function buildManuscriptExcerpts(manuscript: Pick<ParsedManuscript, "chapters">): string {
  const chapters = manuscript.chapters;
  let used = 0;
  return chapters
    .map((chapter, r) => {
      const pieces = chapter.content.split(/\s+/).filter((p) => p !== "");
      const share = Math.floor((EXCERPT_BUDGET - used) / Math.max(1, chapters.length - r));
      const taken = Math.max(0, Math.min(EXCERPT_CAP, share));
      used += taken;
      const excerpt = pieces.slice(0, taken).join(" ");
      return `--- ${chapter.title} ---\n${excerpt}${pieces.length > taken ? "\n[...]" : ""}`;
    })
    .join("\n\n");
}

const s = (hint: string) => `string — ${hint}`;

export const ANALYSIS_TEMPLATE = {
  title: s("best title for this story"),
  idea: s("2-3 sentence summary of the story"),
  genre: s("primary genre"),
  tone: s("overall tone"),
  pov: s("point of view (first, third-limited, third-omniscient, second)"),
  tense: s("past or present"),
  themes: [s("major themes")],
  outline: [
    {
      title: s("act title"),
      description: s("act summary"),
      chapters: [{ title: s("chapter title"), summary: s("chapter summary"), scenes: [s("scene descriptions")] }],
    },
  ],
  characters: [
    {
      name: s("full name as used most often"),
      aliases: s(
        "comma-separated nicknames, shortened names, titles, or alternate forms used in the text (e.g. 'Liz, Mrs. Thornton, Dr. T'). Empty string if none",
      ),
      role: s("protagonist/antagonist/supporting/minor"),
      description: s("physical and notable traits"),
      personality: s("key personality traits"),
      arc: s("character arc through the story"),
    },
  ],
  worldbuilding: [
    { type: s("LOCATION | FACTION | MAGIC_SYSTEM | HISTORY | CULTURE | TECHNOLOGY"), name: "string", description: "string" },
  ],
  consistency: [
    {
      category: s("CHARACTER | LOCATION | EVENT | RULE | ITEM | CUSTOM"),
      title: "string",
      content: s("the fact to track for consistency"),
    },
  ],
  timeline: [{ title: s("event name"), description: "string", eventDate: s("relative or absolute date if mentioned") }],
  relationships: [
    {
      character1: s("name"),
      character2: s("name"),
      type: s("FAMILY | ROMANTIC | FRIENDSHIP | PROFESSIONAL | ANTAGONISTIC | MENTOR_STUDENT | RIVALRY | ACQUAINTANCE"),
      description: s("nature of the relationship"),
    },
  ],
};

export const ANALYSIS_SYSTEM_PROMPT =
  "You are a literary analyst. Analyze the manuscript excerpts and extract structured data. Only include elements clearly present in the text. Respond with valid JSON.";

/** The two messages of the analysis request. */
export function analysisMessages(manuscript: ParsedManuscript): ChatMessage[] {
  const user =
    `Analyze this manuscript (${manuscript.wordCount} words total, ${manuscript.chapters.length} chapters) and extract structured information.\n\n` +
    `## Manuscript Excerpts:\n${buildManuscriptExcerpts(manuscript)}\n\n` +
    `## Required JSON Schema:\n${JSON.stringify(ANALYSIS_TEMPLATE, null, 2)}\n\n` +
    "Respond ONLY with valid JSON.";
  return [
    { role: "system", content: ANALYSIS_SYSTEM_PROMPT },
    { role: "user", content: user },
  ];
}

export async function analyzeManuscriptWithAi(
  manuscript: ParsedManuscript,
  onStatus: (status: string) => void,
): Promise<ManuscriptAnalysis> {
  onStatus("Analyzing manuscript with AI...");
  const answer = await runChat(analysisMessages(manuscript), { temperature: 0.3, maxTokens: 4096, jsonFormat: true });
  onStatus("Parsing AI response...");
  return normalizeAnalysis(parseModelJson(answer, "object"));
}

const WORLD_TYPES = new Set(["LOCATION", "FACTION", "MAGIC_SYSTEM", "HISTORY", "CULTURE", "TECHNOLOGY"]);
const CONSISTENCY_CATEGORIES = new Set(["CHARACTER", "LOCATION", "EVENT", "RULE", "ITEM", "CUSTOM"]);
const RELATIONSHIP_TYPES = new Set([
  "FAMILY", "ROMANTIC", "FRIENDSHIP", "PROFESSIONAL", "ANTAGONISTIC", "MENTOR_STUDENT", "RIVALRY", "ACQUAINTANCE",
]);

const isEntry = (v: unknown): v is Entry => typeof v === "object" && v !== null && !Array.isArray(v);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const entries = (v: unknown): Entry[] => list(v).filter(isEntry);
const textOr = (v: unknown, fallback: string): string => (v ? String(v) : fallback);
const typed = (v: unknown, key: string, allowed: Set<string>) =>
  entries(v).filter((e) => typeof e[key] === "string" && allowed.has(e[key] as string));

/** The model's answer cleaned into a proposal: defaults for missing values, unknown kinds dropped. */
export function normalizeAnalysis(answer: unknown): ManuscriptAnalysis {
  const a = isEntry(answer) ? answer : {};
  return {
    title: textOr(a.title, "Untitled Import"),
    idea: textOr(a.idea, ""),
    genre: textOr(a.genre, ""),
    tone: textOr(a.tone, ""),
    pov: textOr(a.pov, ""),
    tense: textOr(a.tense, ""),
    themes: list(a.themes),
    outline: entries(a.outline).map((act) => ({
      title: textOr(act.title, "Untitled Act"),
      description: textOr(act.description, ""),
      chapters: entries(act.chapters).map((chapter) => ({
        title: textOr(chapter.title, "Untitled Chapter"),
        summary: textOr(chapter.summary, ""),
        scenes: list(chapter.scenes),
      })),
    })),
    characters: entries(a.characters),
    worldbuilding: typed(a.worldbuilding, "type", WORLD_TYPES),
    consistency: typed(a.consistency, "category", CONSISTENCY_CATEGORIES),
    timeline: entries(a.timeline),
    relationships: typed(a.relationships, "type", RELATIONSHIP_TYPES),
  };
}

/** The proposal of a basic import: the title from the file name, nothing else. */
export function basicAnalysis(manuscript: Pick<ParsedManuscript, "fileName">): ManuscriptAnalysis {
  const title = manuscript.fileName
    .replace(/\.(docx|md|txt)$/i, "")
    .replace(/[_-]+/g, " ")
    .replace(/\s+/g, " ")
    .trim();
  return normalizeAnalysis({ title: title || "Imported Manuscript" });
}

export function analysisCharacterProfile(character: Entry): CharacterProfile {
  const p = emptyCharacterProfile();
  const value = (key: string) => (character[key] ? String(character[key]) : "");
  p.coreInfo.fullName = value("name");
  p.coreInfo.aliases = value("aliases");
  p.coreInfo.physicalDescription = value("description");
  p.narrative.logline = value("role");
  p.psychological.coreTemperament = value("personality");
  p.arc.startingPoint = value("arc");
  return p;
}
