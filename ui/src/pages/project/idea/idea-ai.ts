// The Idea tab's two requests to the model: story-idea suggestions and the voice analysis.
import type { ChatMessage } from "../../../ai";
import { buildStoryContext } from "../../../ai";
import type { Chapter } from "../../../core/records/chapters";
import type { ProjectStyle } from "../../../core/records/projects";
import { countWords } from "../../../lib/word-count";

export interface IdeaSuggestion {
  title: string;
  hook: string;
  description: string;
}

export const SUGGEST_SYSTEM =
  "You are a creative writing assistant specializing in story development. Always respond with valid JSON.";

export function suggestionMessages(working: { title: string; idea: string; style: ProjectStyle }): ChatMessage[] {
  const context = buildStoryContext({ title: working.title, idea: working.idea || null, style: working.style });
  const user =
    "Here is the current story context:\n" +
    context +
    "\n\nBased on this context, suggest 4 unique and compelling story ideas. Each should take the existing concept in a different creative direction." +
    "\n\nRespond with valid JSON in this exact format:\n" +
    '{ "suggestions": [{ "title": "...", "description": "100-150 words describing the story concept", "hook": "one sentence hook" }] }';
  return [
    { role: "system", content: SUGGEST_SYSTEM },
    { role: "user", content: user },
  ];
}

const text = (value: unknown) => (typeof value === "string" ? value : value == null ? "" : String(value));

/**
 * The suggestions of a parsed answer, or null when it has no `suggestions` list. An entry without a
 * text description is not offered: choosing it would put nothing usable into the idea.
 */
export function readSuggestions(answer: unknown): IdeaSuggestion[] | null {
  if (!answer || typeof answer !== "object") return null;
  const list = (answer as { suggestions?: unknown }).suggestions;
  if (!Array.isArray(list)) return null;
  return list
    .filter((entry): entry is Record<string, unknown> => !!entry && typeof entry === "object" && typeof (entry as { description?: unknown }).description === "string")
    .map((entry) => ({ title: text(entry.title), hook: text(entry.hook), description: entry.description as string }));
}

export const MIN_VOICE_WORDS = 200;
export const VOICE_SAMPLE_PIECES = 3000;

/** The drafted text of the binder (blank nodes left out) and the sample sent for analysis. */
export function voiceSample(chapters: readonly Pick<Chapter, "content">[]): { words: number; sample: string; sampleWords: number } {
  const text = chapters
    .map((chapter) => chapter.content ?? "")
    .filter((content) => content.trim() !== "")
    .join("\n\n");
  const sample = text
    .split(/\s+/)
    .filter((piece) => piece !== "")
    .slice(0, VOICE_SAMPLE_PIECES)
    .join(" ");
  return { words: countWords(text), sample, sampleWords: countWords(sample) };
}

export const VOICE_SYSTEM = [
  "You are a literary style analyst. Given a writing sample, analyze the author's voice and writing style in detail.",
  "",
  "Return your analysis as JSON with this exact structure:",
  "{",
  '  "metrics": {',
  '    "sentenceLengthAvg": <number, estimated average words per sentence>,',
  '    "dialogueRatio": <number 0-100, percentage of text that is dialogue>,',
  '    "adverbFrequency": "<low|moderate|high>",',
  '    "descriptionDensity": "<sparse|moderate|rich>",',
  '    "paceRating": "<slow|moderate|fast>",',
  '    "toneKeywords": ["<3-5 keywords describing the tone>"]',
  "  },",
  '  "writingPrompt": "<A 2-3 sentence actionable writing prompt that captures this author\'s voice. Start with \'Write in a style that...\' This should be usable as a system prompt to generate text matching this voice.>",',
  '  "sampleExcerpts": ["<2-3 short representative excerpts from the text that best exemplify the author\'s voice, max 50 words each>"]',
  "}",
  "",
  "Be specific and observant. Focus on what makes this writing distinctive — sentence structure, word choice, imagery patterns, rhythm, dialogue style, and emotional register.",
].join("\n");

export function voiceMessages(sample: string): ChatMessage[] {
  return [
    { role: "system", content: VOICE_SYSTEM },
    {
      role: "user",
      content: `Analyze the following writing sample and provide a detailed voice profile:\n\n---\n${sample}\n---\n\nReturn your analysis as the JSON structure specified.`,
    },
  ];
}

/**
 * The stored voice profile: the model's keys, then the two computed ones, so an answer cannot
 * replace when the analysis ran or how long the sample was.
 */
export function buildVoiceProfile(answer: unknown, sampleWordCount: number, now: Date): Record<string, unknown> {
  const keys = answer && typeof answer === "object" && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
  return { ...keys, analyzedAt: now.toISOString(), sampleWordCount };
}

/** A stored value as display text, each word's first letter capitalised; "—" when there is none. */
export function displayValue(value: unknown): string {
  if (value === undefined || value === null || value === "") return "—";
  const text = typeof value === "object" ? JSON.stringify(value) : String(value);
  return text.replace(/(^|\s)(\S)/g, (_, space: string, first: string) => space + first.toUpperCase());
}

/** A list from a stored profile: its text entries only. */
export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((entry) => entry !== null && entry !== undefined).map((entry) => (typeof entry === "string" ? entry : JSON.stringify(entry))) : [];
}
