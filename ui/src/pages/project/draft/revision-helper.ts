// The revision helper's and the writing coach's pure side: the goals and problems with their
// requests, finding the list of before-and-after edits in whatever shape the model answered, and
// applying one edit in place.
import type { ChatMessage } from "../../../ai";

export interface RevisionGoal {
  id: string;
  label: string;
  description: string;
  system: string;
}

export const REVISION_GOALS: readonly RevisionGoal[] = [
  {
    id: "tighten_pacing",
    label: "Tighten Pacing",
    description: "Remove filler, tighten prose, improve rhythm",
    system:
      "You are a fiction editor focused on pacing. Analyze the text and find passages that slow the story down — filler words, redundant descriptions, unnecessary adverbs, overlong sentences, and repetitive phrasing. For each one, write a tighter version that moves faster while keeping the author's voice.",
  },
  {
    id: "deepen_pov",
    label: "Deepen POV",
    description: "Add interiority, sensory details, character perspective",
    system:
      "You are a fiction editor focused on point of view. Analyze the text and find passages where the POV feels distant or detached. For each one, write a version that brings the reader inside the character: thoughts, feelings, what they sense, how their body reacts.",
  },
  {
    id: "sharpen_dialogue",
    label: "Sharpen Dialogue",
    description: "Add subtext, conflict, distinct character voices",
    system:
      "You are a fiction editor focused on dialogue. Analyze the text and find dialogue that is flat, on-the-nose, or lacking subtext. For each line, write a version with more tension, subtext or conflict and a voice that belongs to the speaker, using action beats where a dialogue tag adds nothing.",
  },
  {
    id: "strengthen_description",
    label: "Strengthen Description",
    description: "Enhance sensory details, imagery, show don't tell",
    system:
      "You are a fiction editor focused on description and imagery. Analyze the text and find passages where description is weak, generic, or tells instead of shows. For each one, write a version with concrete sensory detail, specific images and active verbs.",
  },
  {
    id: "clarify_motivation",
    label: "Clarify Motivation",
    description: "Make character choices and reasoning clearer",
    system:
      "You are a fiction editor focused on character motivation. Analyze the text and find passages where character actions or decisions feel unmotivated, confusing, or arbitrary. For each one, write a version that shows why the character acts, through a thought, a reaction or a piece of context.",
  },
  {
    id: "increase_tension",
    label: "Increase Tension",
    description: "Raise stakes, add conflict, build suspense",
    system:
      "You are a fiction editor focused on tension and stakes. Analyze the text and find passages where tension drops, conflict is absent, or stakes feel low. For each one, write a version that raises the urgency, puts an obstacle in the way or leaves the outcome in doubt.",
  },
  {
    id: "improve_flow",
    label: "Improve Flow",
    description: "Better transitions, paragraph structure, readability",
    system:
      "You are a fiction editor focused on flow and transitions. Analyze the text and find passages where transitions are abrupt, paragraphs are poorly structured, or the reading experience is choppy. For each one, write a version that carries the reader smoothly from sentence to sentence, paragraph to paragraph and beat to beat.",
  },
];

export const REVISION_TEXT_CHARS = 4000;
export const MAX_REVISION_SUGGESTIONS = 8;

export function revisionMessages(goal: RevisionGoal, text: string): ChatMessage[] {
  const example = JSON.stringify(
    { suggestions: [{ original: "exact text from the passage", revised: "your improved version", reason: "brief explanation of the change" }] },
    null,
    2,
  );
  const user = [
    `Analyze the following text and provide revision suggestions for the goal: "${goal.label}".`,
    "",
    "Return your response as a JSON object with this exact shape:",
    example,
    "",
    'Only include 3-6 of the most impactful suggestions. The "original" field must be an exact substring from the text.',
    "",
    "TEXT TO ANALYZE:",
    "---",
    text.slice(0, REVISION_TEXT_CHARS),
    "---",
  ].join("\n");
  return [
    { role: "system", content: goal.system },
    { role: "user", content: user },
  ];
}

export interface RevisionSuggestion {
  original: string;
  revised: string;
  reason: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function usable(list: unknown): RevisionSuggestion[] | null {
  if (!Array.isArray(list)) return null;
  const kept = list
    .filter(
      (item): item is Record<string, unknown> =>
        isRecord(item) && typeof item.original === "string" && item.original.trim() !== "" && typeof item.revised === "string",
    )
    .map((item) => ({
      original: item.original as string,
      revised: item.revised as string,
      reason: typeof item.reason === "string" ? item.reason : "",
    }));
  return kept.length > 0 ? kept : null;
}

const PREFERRED_KEYS = ["suggestions", "revisions", "results", "items", "edits", "changes", "data"];

/** The first list of usable edits: the value itself, then its preferred keys, then any key. */
export function findRevisionList(value: unknown): RevisionSuggestion[] | null {
  const direct = usable(value);
  if (direct) return direct;
  if (!isRecord(value)) return null;
  for (const key of PREFERRED_KEYS) {
    const found = usable(value[key]);
    if (found) return found;
  }
  for (const [key, item] of Object.entries(value)) {
    if (PREFERRED_KEYS.includes(key)) continue;
    const found = usable(item);
    if (found) return found;
  }
  return null;
}

/** The text with the first occurrence of the edit's original replaced; null when it is not there. */
export function applyRevision(text: string, suggestion: Pick<RevisionSuggestion, "original" | "revised">): string | null {
  const at = text.indexOf(suggestion.original);
  if (at < 0) return null;
  return text.slice(0, at) + suggestion.revised + text.slice(at + suggestion.original.length);
}

export const RAW_ANSWER_CHARS = 4000;

export const shownRawAnswer = (raw: string): string =>
  raw.length > RAW_ANSWER_CHARS ? `${raw.slice(0, RAW_ANSWER_CHARS)} [truncated]` : raw;

export interface StuckProblem {
  id: string;
  label: string;
  request: (kind: string, title: string) => string;
}

export const STUCK_PROBLEMS: readonly StuckProblem[] = [
  {
    id: "what-happens",
    label: "I don't know what happens next",
    request: (k, t) =>
      `I'm stuck and don't know what should happen next in my ${k} "${t}". Based on the story context and what I've written so far, suggest 3 possible directions the story could go. Be specific and creative.`,
  },
  {
    id: "voice",
    label: "I can't hear my character's voice",
    request: (k, t) =>
      `I'm struggling to capture my character's voice in ${k} "${t}". Based on the story context, help me understand how this character would speak, think, and express themselves. Give me 2-3 example lines of internal monologue or dialogue.`,
  },
  {
    id: "boring",
    label: "This scene feels boring",
    request: (k, t) =>
      `This ${k} "${t}" feels flat and boring. Analyze what I've written and suggest ways to add tension, conflict, or intrigue. Give specific, actionable suggestions.`,
  },
  {
    id: "pacing",
    label: "The pacing feels off",
    request: (k, t) =>
      `The pacing feels off in ${k} "${t}". Review what I've written and suggest how to fix the rhythm — where to speed up, slow down, or add beats.`,
  },
  {
    id: "dialogue",
    label: "My dialogue is flat",
    request: (k, t) =>
      `The dialogue in ${k} "${t}" feels flat and unnatural. Give me tips for making it more dynamic, and rewrite 2-3 lines from my text with improved dialogue.`,
  },
  {
    id: "description",
    label: "My descriptions are weak",
    request: (k, t) =>
      `My descriptions in ${k} "${t}" are weak. Help me add vivid sensory details, stronger imagery, and more evocative language. Give specific examples using my setting.`,
  },
  {
    id: "motivation",
    label: "Character motivation is unclear",
    request: (k, t) =>
      `The character motivation in ${k} "${t}" feels unclear. Help me clarify what drives the characters in this scene and how to show it through action and thought.`,
  },
  {
    id: "transition",
    label: "I can't write this transition",
    request: (k, t) =>
      `I can't figure out how to transition in ${k} "${t}". Help me bridge from what I've written to the next beat. Suggest 2-3 transition approaches.`,
  },
];

/** The last five non-empty lines of the text. */
export function recentLines(text: string): string {
  return text
    .trim()
    .split("\n")
    .filter((line) => line.trim() !== "")
    .slice(-5)
    .join("\n");
}

export function coachMessages(problemId: string, storyContext: string, text: string, nodeType: string, title: string): ChatMessage[] {
  const problem = STUCK_PROBLEMS.find((p) => p.id === problemId) ?? STUCK_PROBLEMS[0];
  const kind = nodeType === "SCENE" ? "scene" : "chapter";
  const recent = recentLines(text);
  const user = [
    storyContext,
    "",
    "## What I've written so far (last few paragraphs):",
    recent === "" ? "(Nothing yet — the page is blank)" : recent,
    "",
    "## My problem:",
    problem.request(kind, title),
  ].join("\n");
  return [
    {
      role: "system",
      content:
        "You are an expert creative writing coach helping a writer who is stuck. Give practical, specific, encouraging advice. Reference the story details provided.",
    },
    { role: "user", content: user },
  ];
}
