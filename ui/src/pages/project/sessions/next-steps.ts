// The suggested next steps: ten rules over the book's state, best first, five at most.
import type { Chapter, SceneNote } from "../../../core/records/chapters";
import type { ProjectStats } from "../../../core/records/project-stats";

export type StepTab = "outline" | "draft" | "characters" | "compass" | "consistency" | "exports";

export interface NextStep {
  type: string;
  priority: number;
  title: string;
  description: string;
  targetTab: StepTab;
}

export interface NextStepInput {
  idea: string | null;
  outline: unknown;
  chapters: readonly Pick<Chapter, "title" | "content" | "nodeType">[];
  characterCount: number;
  stats: Pick<ProjectStats, "consistencyCount" | "exportCount" | "totalWords">;
  notes: readonly Pick<SceneNote, "resolved" | "content">[];
}

export const MAX_NEXT_STEPS = 5;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** Each act's `scenes` when it has that list (even empty), else its `chapters`, all in order. */
export function outlineScenes(outline: unknown): Record<string, unknown>[] {
  if (!isRecord(outline) || !Array.isArray(outline.acts)) return [];
  const scenes: Record<string, unknown>[] = [];
  for (const act of outline.acts) {
    if (!isRecord(act)) continue;
    const list = Array.isArray(act.scenes) ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
    for (const scene of list) scenes.push(isRecord(scene) ? scene : {});
  }
  return scenes;
}

const quoted = (text: string) => `"${text}"`;
const titleOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : "Untitled");
const pieces = (text: string) => text.trim().split(/\s+/).filter((piece) => piece !== "").length;

export function nextSteps(input: NextStepInput, locale?: string): NextStep[] {
  const scenes = outlineScenes(input.outline);
  const draftable = input.chapters.filter((node) => node.nodeType === "CHAPTER" || node.nodeType === "SCENE");
  const steps: NextStep[] = [];

  if (scenes.length === 0) {
    steps.push({
      type: "create_outline",
      priority: 10,
      title: "Create Your Outline",
      description: "Generate an AI outline to structure your story with acts and scenes.",
      targetTab: "outline",
    });
  }
  const bare = scenes.filter((scene) => scene.summary === undefined || scene.summary === null || scene.summary === "");
  if (bare.length > 0) {
    steps.push({
      type: "add_beats",
      priority: 7,
      title: `Add Details to ${bare.length} Scene(s)`,
      description: `Scenes like ${quoted(titleOf(bare[0].title))} need summaries and story beats.`,
      targetTab: "outline",
    });
  }
  if (draftable.length === 0 && scenes.length > 0) {
    steps.push({
      type: "draft_scene",
      priority: 9,
      title: "Start Drafting Your First Chapter",
      description: "You have an outline — time to start writing!",
      targetTab: "draft",
    });
  }
  const empty = draftable.filter((node) => (node.content ?? "").trim() === "");
  if (empty.length > 0) {
    steps.push({
      type: "draft_scene",
      priority: 8,
      title: `Draft ${empty.length} Empty Chapter(s)`,
      description: `${quoted(empty[0].title)} needs content. Use AI Draft to get started.`,
      targetTab: "draft",
    });
  }
  if (input.characterCount === 0) {
    steps.push({
      type: "create_characters",
      priority: 6,
      title: "Create Your Characters",
      description: "Add character profiles to enrich AI generation and keep consistency.",
      targetTab: "characters",
    });
  }
  const open = input.notes.filter((note) => !note.resolved);
  if (open.length > 0) {
    steps.push({
      type: "resolve_note",
      priority: 5,
      title: `Resolve ${open.length} Open Note(s)`,
      description: `You have unresolved notes: ${quoted(`${[...open[0].content].slice(0, 50).join("")}...`)}`,
      targetTab: "draft",
    });
  }
  const short = draftable.filter((node) => {
    const text = (node.content ?? "").trim();
    return text !== "" && pieces(text) < 300;
  });
  if (short.length > 0) {
    steps.push({
      type: "expand_chapter",
      priority: 4,
      title: `Expand ${short.length} Short Chapter(s)`,
      description: `${quoted(short[0].title)} has less than 300 words. Use AI Expand.`,
      targetTab: "draft",
    });
  }
  if (!input.idea && scenes.length > 0) {
    steps.push({
      type: "setup_compass",
      priority: 3,
      title: "Define Your Story Compass",
      description: "Set theme, central conflict, and character goals to guide AI generation.",
      targetTab: "compass",
    });
  }
  if (input.stats.consistencyCount === 0 && draftable.length > 2) {
    steps.push({
      type: "add_consistency",
      priority: 2,
      title: "Add Consistency Rules",
      description: "Track story facts to catch contradictions as your manuscript grows.",
      targetTab: "consistency",
    });
  }
  if (input.stats.exportCount === 0 && input.stats.totalWords > 1000) {
    steps.push({
      type: "first_export",
      priority: 1,
      title: "Export Your Manuscript",
      description: `You have ${input.stats.totalWords.toLocaleString(locale)} words — export to Word, PDF, or Markdown!`,
      targetTab: "exports",
    });
  }
  return steps.sort((a, b) => b.priority - a.priority).slice(0, MAX_NEXT_STEPS);
}
