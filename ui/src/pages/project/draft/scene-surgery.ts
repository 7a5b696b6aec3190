// Scene Surgery's pure side: the measures of a text, the analysis request (with the JSON schema an
// Ollama server is held to), reading the suggestions out of the answer, and the request that turns
// one suggestion into a rewrite.
import type { ChatMessage } from "../../../ai";

export interface SceneMetrics {
  wordCount: number;
  dialoguePercentage: number;
  descriptionPercentage: number;
  actionPercentage: number;
  averageSentenceLength: number;
  paragraphCount: number;
}

const pieces = (text: string) => text.split(/\s+/).filter((p) => p !== "");

/** A sentence of more than this many words counts as description. */
export const LONG_SENTENCE_WORDS = 15;

export function sceneMetrics(text: string): SceneMetrics {
  const wordCount = pieces(text).length;
  const straight = text.replace(/[\u201C\u201D]/g, '"').replace(/[\u2018\u2019]/g, "'");
  const spans = [...straight.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
  const spoken = spans.join(" ").trim();
  const dialogueWords = spoken === "" ? 0 : pieces(spoken).length;
  const sentences = text.split(/[.!?]+/).filter((s) => s.trim() !== "");
  const averageSentenceLength = sentences.length === 0 ? 0 : Math.round((wordCount / sentences.length) * 10) / 10;
  const paragraphCount = text.split(/\n{2,}/).filter((p) => p.trim() !== "").length;
  const dialogue = Math.round((dialogueWords / Math.max(wordCount, 1)) * 100);
  const dialoguePercentage = Number.isNaN(dialogue) ? 0 : dialogue;
  const long = sentences.filter((s) => pieces(s).length > LONG_SENTENCE_WORDS).length;
  const descriptionPercentage = sentences.length === 0 ? 0 : Math.round((long / sentences.length) * 100);
  return {
    wordCount,
    dialoguePercentage,
    descriptionPercentage,
    actionPercentage: Math.max(0, 100 - dialoguePercentage - descriptionPercentage),
    averageSentenceLength,
    paragraphCount,
  };
}

export const SURGERY_PRIORITIES = ["high", "medium", "low"] as const;
export const SURGERY_CATEGORIES = ["pacing", "dialogue", "description", "emotion", "clarity", "consistency"] as const;

export interface SurgerySuggestion {
  title: string;
  description: string;
  priority: string;
  category: string;
}

/** The schema an Ollama server constrains the analysis answer to. */
export const SURGERY_SCHEMA: Record<string, unknown> = {
  type: "object",
  properties: {
    suggestions: {
      type: "array",
      items: {
        type: "object",
        properties: {
          title: { type: "string" },
          description: { type: "string" },
          priority: { type: "string", enum: [...SURGERY_PRIORITIES] },
          category: { type: "string", enum: [...SURGERY_CATEGORIES] },
        },
        required: ["title", "description", "priority", "category"],
      },
    },
  },
  required: ["suggestions"],
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The style lines both requests carry, from the style sheet (defaults where it says nothing). */
export function styleLines(style: unknown): string[] {
  const sheet = isRecord(style) ? style : {};
  const guidelines = isRecord(sheet.guidelines) ? sheet.guidelines : {};
  const text = (value: unknown, fallback: string) => (typeof value === "string" && value.trim() !== "" ? value : fallback);
  const list = (value: unknown) => (Array.isArray(value) && value.length > 0 ? value.join(", ") : "None");
  return [
    `- Voice: ${text(sheet.voice, "third-person omniscient")}`,
    `- Tense: ${text(sheet.tense, "past")}`,
    `- Do: ${list(guidelines.dos)}`,
    `- Don't: ${list(guidelines.donts)}`,
  ];
}

export function analysisMessages(text: string, isSelection: boolean, metrics: SceneMetrics, style: unknown): ChatMessage[] {
  const what = isSelection ? "selected text passage" : "scene";
  const user = [
    `As an expert story editor, analyze this ${what} and provide 3-4 specific, actionable improvement suggestions.`,
    "",
    isSelection ? "SELECTED TEXT TO ANALYZE:" : "SCENE TO ANALYZE:",
    text,
    "",
    isSelection ? "SELECTION METRICS:" : "SCENE METRICS:",
    `- Word Count: ${metrics.wordCount}`,
    `- Dialogue: ${metrics.dialoguePercentage}%`,
    `- Description: ${metrics.descriptionPercentage}%`,
    `- Action: ${metrics.actionPercentage}%`,
    `- Average Sentence Length: ${metrics.averageSentenceLength} words`,
    `- Paragraphs: ${metrics.paragraphCount}`,
    "",
    "STYLE GUIDELINES:",
    ...styleLines(style),
    "",
    "Provide exactly 3-4 improvement suggestions in this JSON format:",
    JSON.stringify(
      {
        suggestions: [
          {
            title: "Short title of the improvement",
            description: "What to change and why, specific to this text",
            priority: "high|medium|low",
            category: "pacing|dialogue|description|emotion|clarity|consistency",
          },
        ],
      },
      null,
      2,
    ),
    "",
    "Focus on:",
    "1. Pacing: where the scene drags or rushes",
    "2. Dialogue: whether it sounds natural and carries subtext",
    "3. Description balance: too much or too little sensory detail",
    "4. Emotional impact: whether the beats land",
    "5. Clarity and consistency: confusing moments and contradictions",
    "",
    "Return only valid JSON, no markdown or explanation.",
  ].join("\n");
  return [
    { role: "system", content: "You are an expert story editor who provides structured JSON feedback about scenes." },
    { role: "user", content: user },
  ];
}

/** The suggestions of a parsed answer: its `suggestions` when that is a list, else none. */
export function suggestionsOf(value: unknown): SurgerySuggestion[] {
  if (!isRecord(value) || !Array.isArray(value.suggestions)) return [];
  return value.suggestions.filter(isRecord).map((s) => ({
    title: typeof s.title === "string" ? s.title : "",
    description: typeof s.description === "string" ? s.description : "",
    priority: typeof s.priority === "string" ? s.priority : "",
    category: typeof s.category === "string" ? s.category : "",
  }));
}

export function applyMessages(passage: string, isSelection: boolean, suggestion: SurgerySuggestion, style: unknown): ChatMessage[] {
  const sheet = isRecord(style) ? style : {};
  const voice = isRecord(sheet.voiceProfile) && typeof sheet.voiceProfile.writingPrompt === "string" ? sheet.voiceProfile.writingPrompt.trim() : "";
  const system = [
    "You are a precise scene editor who rewrites content exactly as instructed.",
    "",
    "PUNCTUATION RULES — these are mandatory:",
    "- Do NOT emit em dashes (—) or en dashes (–) under any circumstances.",
    "- Set off an aside with a comma and a space.",
    '- Write interrupted or trailing dialogue with "...".',
    "- Compound words may use a regular hyphen (-).",
  ];
  if (voice !== "") {
    system.push(
      "",
      "IMPORTANT - AUTHOR'S VOICE STYLE:",
      "Maintain the author's unique voice while making surgical edits. Follow these style instructions:",
      "",
      voice,
    );
  }
  const instructions = [
    "1. Keep the core plot points and character development intact",
    `2. Focus specifically on: ${suggestion.title}`,
    "3. Maintain the same approximate length",
    "4. Preserve the author's voice and style",
    "5. Make targeted, surgical improvements without completely rewriting",
  ];
  if (isSelection) instructions.push("6. IMPORTANT: Return ONLY the improved version of the selected text, nothing else");
  const user = [
    `As an expert story editor, improve this ${isSelection ? "selected text passage" : "scene"} by: ${suggestion.title}`,
    "",
    isSelection ? "ORIGINAL TEXT:" : "ORIGINAL SCENE:",
    passage,
    "",
    "STYLE GUIDELINES:",
    ...styleLines(style),
    "",
    "Instructions:",
    ...instructions,
    "",
    `Return ONLY the improved ${isSelection ? "text passage" : "scene"}, no explanations or comments.`,
  ].join("\n");
  return [
    { role: "system", content: system.join("\n") },
    { role: "user", content: user },
  ];
}
