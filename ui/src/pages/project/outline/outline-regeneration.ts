// One act or one scene written again by the model, or a further act or further scenes proposed:
// the request's texts and prompt, the answer's checks, the field-by-field review and the outline
// an accepted proposal makes. A regenerated act or scene keeps its id (an act's scenes theirs by
// position), so the binder nodes linked to them stay linked.
import type { ChatMessage } from "../../../ai";
import type { ChangeField } from "../../../components/change-review-dialog";
import { idOf, isJsonObject, textOf, type JsonObject, type OutlineScene } from "../../../lib/outline/outline";
import type { Outline, OutlineAct } from "./outline-model";

export type RegenerationKind = "act" | "scene" | "addAct" | "addScenes";

/** What the writer asked for, with the act and scene as they stood when the dialog opened. */
export interface RegenerationRequest {
  kind: RegenerationKind;
  actIndex: number;
  sceneIndex: number;
  /** How many scenes `addScenes` asks for. */
  count: number;
  act: OutlineAct | null;
  scene: OutlineScene | null;
}

/** An act the model proposed: a title, a description and scenes, with the answer's other keys. */
export interface ProposedAct extends JsonObject {
  title: string;
  description: string;
  scenes: OutlineScene[];
}

export type RegenerationResult =
  | { kind: "act"; act: ProposedAct }
  | { kind: "addAct"; act: ProposedAct }
  | { kind: "scene"; scene: OutlineScene }
  | { kind: "addScenes"; scenes: OutlineScene[] };

/** A result waiting for review, with its request and the notes used. */
export interface RegenerationProposal {
  request: RegenerationRequest;
  result: RegenerationResult;
  notes: string;
}

export const ADD_SCENES_COUNT = 3;

export const REGENERATION_TEXTS = {
  failed: "Outline regeneration failed",
  applied: "Applied",
  applyFailed: "Couldn't apply the change",
  actMissing: "Act response missing required fields",
  sceneMissing: "Scene response missing required title",
  scenesMissing: "Scenes response missing 'scenes' array",
};

const plural = (n: number) => (n === 1 ? "" : "s");
const withTitle = (head: string, title: unknown) => (textOf(title).trim() ? `${head} — ${textOf(title).trim()}` : head);

/** Every request waits this long for its answer. */
export const REGENERATION_TIMEOUT_MS = 600000;

export const REGENERATION_TOKENS: Record<RegenerationKind, number> = { act: 4096, scene: 1024, addAct: 4096, addScenes: 2048 };

export interface RegenerateDialogTexts {
  title: string;
  description: string;
  placeholder: string;
}

export function regenerateDialogTexts(request: RegenerationRequest): RegenerateDialogTexts {
  switch (request.kind) {
    case "act":
      return {
        title: withTitle(`Regenerate Act ${request.actIndex + 1}`, request.act?.title),
        description:
          "Replaces the act's scenes with a fresh set. The act title and description stay unless your notes ask otherwise. You'll review the result before it commits.",
        placeholder: "e.g. tighten the pacing; introduce the antagonist earlier",
      };
    case "scene":
      return {
        title: withTitle("Regenerate scene", request.scene?.title),
        description: "Regenerates this single scene in continuity with the surrounding scenes. You'll review the result before it commits.",
        placeholder: "e.g. shift to first-person POV; emphasize tension",
      };
    case "addAct":
      return {
        title: "Add a new act with AI",
        description: "Proposes one additional act that fits after your existing outline. You'll review it before it commits.",
        placeholder: "e.g. take the story underground for a heist arc",
      };
    case "addScenes":
      return {
        title: `Add ${request.count} scene${plural(request.count)} with AI`,
        description: "Proposes additional scenes for this act, building on the existing ones. You'll review them before they commit.",
        placeholder: "e.g. focus on character relationships rather than plot",
      };
  }
}

const SYSTEM =
  "You are an expert story architect who returns structured JSON only. Honor the existing outline structure and any user notes. Return valid JSON with no markdown fences or commentary.";

const REPETITION_RULES = [
  "HARD RULES ABOUT REPETITION:",
  "- The full outline above is the canonical record of what already happens in this story.",
  "- NEVER produce a scene that re-covers, re-tells, or paraphrases events that any other scene already depicts, in this act or any other act. Two scenes describing the same events with different wording is a failure.",
  "- Every scene you produce must advance the story with events that happen nowhere else in the outline.",
  "- Characters may REFERENCE or REACT to earlier events, but the events themselves must not be depicted again.",
].join("\n");

const SCENE_SHAPE = '{"title": "...", "summary": "...", "purpose": "...", "conflict": "...", "outcome": "...", "setting": "...", "pov": "..."}';
const ACT_SHAPE = `{"title": "...", "description": "...", "scenes": [${SCENE_SHAPE}]}`;
const SHAPES: Record<RegenerationKind, string> = {
  act: ACT_SHAPE,
  scene: SCENE_SHAPE,
  addAct: ACT_SHAPE,
  addScenes: `{"scenes": [${SCENE_SHAPE}]}`,
};

const NOTES_DEFAULTS: Record<RegenerationKind, string> = {
  act: "(none — use story context to guide)",
  scene: "(none — use story context to guide)",
  addAct: "(none — propose the next logical act)",
  addScenes: "(none — propose scenes that develop the act)",
};

const nonEmpty = (...parts: string[]) => parts.filter((part) => part !== "");

/** The whole outline, one line per act and per scene; the act at `marked` is flagged as edited. */
export function fullOutlineText(outline: Outline, marked: number | null): string {
  return outline.acts
    .flatMap((act, a) => {
      let head = `Act ${a + 1}: ${textOf(act.title)}`;
      if (textOf(act.description)) head += ` — ${textOf(act.description)}`;
      if (a === marked) head += " ← BEING EDITED";
      const scenes = act.scenes.map((scene, s) => {
        const conflict = textOf(scene.conflict);
        const outcome = textOf(scene.outcome);
        const details = nonEmpty(textOf(scene.summary), conflict && `Conflict: ${conflict}`, outcome && `Outcome: ${outcome}`);
        return `  ${a + 1}.${s + 1} ${textOf(scene.title)}${details.length > 0 ? ` — ${details.join(" | ")}` : ""}`;
      });
      return [head, ...scenes];
    })
    .join("\n");
}

/** One act: its title and description, then its scenes with their summaries. */
export function actSummaryText(act: OutlineAct): string {
  let head = textOf(act.title);
  if (textOf(act.description)) head += ` — ${textOf(act.description)}`;
  const scenes = act.scenes.map((scene, s) => `  ${s + 1}. ${textOf(scene.title)}${textOf(scene.summary) ? ` — ${textOf(scene.summary)}` : ""}`);
  return [head, ...scenes].join("\n");
}

function sceneBlock(request: RegenerationRequest): string {
  const scene = request.scene ?? {};
  const lines = [`SCENE BEING REGENERATED (Scene ${request.sceneIndex + 1} of Act ${request.actIndex + 1}):`, `Title: ${textOf(scene.title)}`];
  for (const [key, label] of [
    ["summary", "Summary: "],
    ["purpose", "Purpose: "],
    ["conflict", "Conflict: "],
  ] as const) {
    if (textOf(scene[key])) lines.push(label + textOf(scene[key]));
  }
  return lines.join("\n");
}

function taskBlock(request: RegenerationRequest): string {
  switch (request.kind) {
    case "act":
      return [
        "TASK:",
        `Regenerate Act ${request.actIndex + 1}. Replace its scenes with a fresh set that fits the acts around it and honors the user notes.`,
        "Keep the act title and description unless the notes ask otherwise.",
        "Aim for 3–5 scenes.",
        "Each scene must move the act forward and connect to the scenes before and after it.",
      ].join("\n");
    case "scene":
      return ["TASK:", "Regenerate this single scene. Keep it in continuity with the surrounding scenes.", "Honor the user notes if any."].join("\n");
    case "addAct":
      return [
        "TASK:",
        "Propose ONE additional act that follows the existing outline.",
        "It comes after the last act and carries the story on from where that act ends.",
        "Include 3–5 scenes that develop the act.",
      ].join("\n");
    case "addScenes":
      return [
        "TASK:",
        `Propose ${request.count} ADDITIONAL scene${plural(request.count)} for this act.`,
        "They follow the act's existing scenes and move it towards its outcome; repeat none of the existing titles or story beats.",
      ].join("\n");
  }
}

/** The messages of one request; `notes` are the writer's, trimmed here. */
export function regenerationMessages(request: RegenerationRequest, outline: Outline, storyContext: string, notes: string): ChatMessage[] {
  const act = request.act ?? outline.acts[request.actIndex];
  const marked = request.kind === "addAct" ? null : request.actIndex;
  const blocks = [storyContext, `FULL OUTLINE:\n${fullOutlineText(outline, marked)}`];
  if (request.kind === "act" && act) blocks.push(`ACT BEING REGENERATED (Act ${request.actIndex + 1}):\n${actSummaryText(act)}`);
  if ((request.kind === "scene" || request.kind === "addScenes") && act) {
    blocks.push(`ACT CONTEXT (Act ${request.actIndex + 1}):\n${actSummaryText(act)}`);
  }
  if (request.kind === "scene") blocks.push(sceneBlock(request));
  blocks.push(`USER NOTES (optional guidance from the writer):\n${notes.trim() || NOTES_DEFAULTS[request.kind]}`);
  blocks.push(taskBlock(request));
  blocks.push(REPETITION_RULES);
  blocks.push(`Return JSON in EXACTLY this shape, with no markdown fences or commentary:\n${SHAPES[request.kind]}`);
  return [
    { role: "system", content: SYSTEM },
    { role: "user", content: blocks.join("\n\n") },
  ];
}

const hasTitle = (value: unknown): value is JsonObject => isJsonObject(value) && textOf(value.title).trim() !== "";

/** A proposed scene: the answer's keys, without an id of the model's own. */
function proposedScene(raw: JsonObject): OutlineScene {
  const scene: OutlineScene = { ...raw };
  delete scene.id;
  return scene;
}

function proposedAct(answer: unknown): ProposedAct {
  if (!hasTitle(answer) || !Array.isArray(answer.scenes)) throw new Error(REGENERATION_TEXTS.actMissing);
  const act: ProposedAct = {
    ...answer,
    title: textOf(answer.title),
    description: textOf(answer.description),
    scenes: answer.scenes.filter(isJsonObject).map(proposedScene),
  };
  delete act.id;
  delete act.chapters;
  return act;
}

/** The model's answer (already parsed) checked for its kind; throws the kind's refusal text. */
export function readRegenerationAnswer(kind: RegenerationKind, answer: unknown): RegenerationResult {
  switch (kind) {
    case "act":
      return { kind, act: proposedAct(answer) };
    case "addAct":
      return { kind, act: proposedAct(answer) };
    case "scene":
      if (!hasTitle(answer)) throw new Error(REGENERATION_TEXTS.sceneMissing);
      return { kind, scene: proposedScene(answer) };
    case "addScenes":
      if (!isJsonObject(answer) || !Array.isArray(answer.scenes)) throw new Error(REGENERATION_TEXTS.scenesMissing);
      return { kind, scenes: answer.scenes.filter(hasTitle).map(proposedScene) };
  }
}

const actId = (act: OutlineAct) => idOf({ id: act.id });

/** Where the request's act stands now: the same act object, else the act with its id; -1 when gone. */
function findAct(outline: Outline, request: RegenerationRequest): number {
  if (!request.act) return -1;
  const same = outline.acts.indexOf(request.act);
  if (same >= 0) return same;
  const id = actId(request.act);
  return id ? outline.acts.findIndex((act) => actId(act) === id) : -1;
}

function findScene(act: OutlineAct, scene: OutlineScene | null): number {
  if (!scene) return -1;
  const same = act.scenes.indexOf(scene);
  if (same >= 0) return same;
  const id = idOf(scene);
  return id ? act.scenes.findIndex((candidate) => idOf(candidate) === id) : -1;
}

const keepId = <T extends JsonObject>(item: T, from: JsonObject | undefined): T => {
  const id = from ? idOf(from) : null;
  return id ? { ...item, id } : item;
};

export class TargetGoneError extends Error {
  constructor() {
    super("The act or scene of this proposal is no longer in the outline");
  }
}

/**
 * The outline after an accepted proposal, and the act to expand (a new act). The act or scene is
 * found again by itself or by its id; throws `TargetGoneError` when it is gone.
 */
export function applyRegeneration(outline: Outline, proposal: RegenerationProposal): { outline: Outline; expand: number | null } {
  const { request, result } = proposal;
  if (result.kind === "addAct") {
    return { outline: { acts: [...outline.acts, { ...result.act }] }, expand: outline.acts.length };
  }
  const actIndex = findAct(outline, request);
  if (actIndex < 0) throw new TargetGoneError();
  const old = outline.acts[actIndex];
  let next: OutlineAct;
  if (result.kind === "act") {
    next = keepId({ ...result.act, scenes: result.act.scenes.map((scene, i) => keepId(scene, old.scenes[i])) }, old);
  } else if (result.kind === "scene") {
    const sceneIndex = findScene(old, request.scene);
    if (sceneIndex < 0) throw new TargetGoneError();
    next = { ...old, scenes: old.scenes.map((scene, i) => (i === sceneIndex ? keepId(result.scene, scene) : scene)) };
  } else {
    next = { ...old, scenes: [...old.scenes, ...result.scenes] };
  }
  return { outline: { acts: outline.acts.map((act, i) => (i === actIndex ? next : act)) }, expand: null };
}

const SCENE_LINES = [
  ["title", "Title: "],
  ["summary", "Summary: "],
  ["purpose", "Purpose: "],
  ["conflict", "Conflict: "],
  ["outcome", "Outcome: "],
  ["setting", "Setting: "],
  ["pov", "POV: "],
] as const;

/** A scene as review lines: the first `upTo` kinds of line, those the scene has. */
function sceneLines(scene: OutlineScene | undefined, upTo: number = SCENE_LINES.length): string {
  if (!scene) return "";
  return SCENE_LINES.slice(0, upTo)
    .filter(([key]) => textOf(scene[key]) !== "")
    .map(([key, label]) => label + textOf(scene[key]))
    .join("\n");
}

const TITLE_TO_OUTCOME = 5;

export function reviewTitle(proposal: RegenerationProposal): string {
  const { request, result } = proposal;
  switch (result.kind) {
    case "act":
      return `Regenerate Act ${request.actIndex + 1} — ${result.act.title}`;
    case "scene":
      return `Regenerate scene — ${textOf(result.scene.title)}`;
    case "addAct":
      return `Add act — ${result.act.title}`;
    case "addScenes":
      return `Add ${result.scenes.length} scene${plural(result.scenes.length)}`;
  }
}

export const REVIEW_BADGES: Record<RegenerationKind, string> = { act: "Act", scene: "Scene", addAct: "New act", addScenes: "New scenes" };

/** The review's before and after, field by field. */
export function reviewFields(proposal: RegenerationProposal): ChangeField[] {
  const { request, result } = proposal;
  switch (result.kind) {
    case "act": {
      const old = request.act;
      const before = old?.scenes ?? [];
      const after = result.act.scenes;
      return [
        { label: "Act title", before: textOf(old?.title), after: result.act.title },
        { label: "Description", before: textOf(old?.description), after: result.act.description },
        ...Array.from({ length: Math.max(before.length, after.length) }, (_, i) => ({
          label: `Scene ${i + 1}`,
          before: sceneLines(before[i]),
          after: sceneLines(after[i]),
        })),
      ];
    }
    case "scene": {
      const old = request.scene ?? {};
      return SCENE_LINES.map(([key, label]) => ({ label: label.slice(0, -2), before: textOf(old[key]), after: textOf(result.scene[key]) }));
    }
    case "addAct":
      return [
        { label: "New act title", before: "", after: result.act.title },
        { label: "Description", before: "", after: result.act.description },
        ...result.act.scenes.map((scene, i) => ({ label: `Scene ${i + 1}`, before: "", after: sceneLines(scene, TITLE_TO_OUTCOME) })),
      ];
    case "addScenes":
      return result.scenes.map((scene, i) => ({ label: `New scene ${i + 1}`, before: "", after: sceneLines(scene, TITLE_TO_OUTCOME) }));
  }
}
