// The emotional arc from the model: every scene described (with an excerpt of its binder node when
// one is written), the model's list of emotions and intensities read back, and that list put onto
// the very scenes that were described, whatever moved meanwhile.
import type { ChatMessage } from "../../../ai";
import type { Chapter } from "../../../core/records/chapters";
import { EMOTIONS, type EmotionKey } from "../../../lib/outline/emotions";
import { idOf, isJsonObject, textOf, type OutlineScene } from "../../../lib/outline/outline";
import type { Outline } from "./outline-model";

export const ARC_TEXTS = {
  noScenes: "Add some scenes first",
  running: "Analyzing emotional arc...",
  done: "Emotional arc analyzed",
  failed: "Failed to analyze emotional arc",
  invalid: "Invalid response format",
};

export const ARC_OPTIONS = { temperature: 0.4, jsonFormat: true } as const;

/** One scene as the analysis sees it: the scene itself and the title of its act. */
export interface ArcScene {
  scene: OutlineScene;
  actTitle: string;
}

/** Every scene in act order, then scene order. */
export const arcScenes = (outline: Outline): ArcScene[] =>
  outline.acts.flatMap((act) => act.scenes.map((scene) => ({ scene, actTitle: act.title })));

const EXCERPT_LENGTH = 300;

/**
 * The binder node whose text stands for the scene: the node linked to the scene's id, else the
 * first node whose lower-cased title equals the scene's or contains it once a leading "chapter:"
 * is taken off. A scene without a title matches no node by title.
 */
export function nodeForScene(scene: OutlineScene, nodes: readonly Chapter[]): Chapter | null {
  const id = idOf(scene);
  if (id) {
    const linked = nodes.find((node) => node.outlineSceneId === id);
    if (linked) return linked;
  }
  const title = textOf(scene.title).toLowerCase();
  if (title.trim() === "") return null;
  const bare = title.replace(/^chapter:\s*/, "");
  return (
    nodes.find((node) => {
      const nodeTitle = textOf(node.title).toLowerCase();
      return nodeTitle === title || (bare !== "" && nodeTitle.includes(bare));
    }) ?? null
  );
}

/** One line (two with an excerpt) per scene, numbered from 1. */
export function describeScenes(scenes: readonly ArcScene[], nodes: readonly Chapter[]): string[] {
  return scenes.map(({ scene, actTitle }, index) => {
    const summary = textOf(scene.summary);
    let line = `${index + 1}. "${textOf(scene.title)}" (Act: ${actTitle})`;
    if (summary) line += ` — ${summary}`;
    const content = nodeForScene(scene, nodes)?.content ?? "";
    if (content.trim() !== "") line += `\nExcerpt: ${Array.from(content).slice(0, EXCERPT_LENGTH).join("")}...`;
    return line;
  });
}

export function arcMessages(scenes: readonly ArcScene[], nodes: readonly Chapter[]): ChatMessage[] {
  const n = scenes.length;
  const system = [
    "You are a story analyst. Given a list of scenes, assign each scene an emotional target and intensity.",
    "Valid emotions: tension, hope, dread, joy, calm, grief, wonder, anger",
    "Intensity: integer 1-10 (1=subtle, 10=overwhelming)",
    "Vary the emotions and intensities across the arc the way the story rises and falls; do not give every scene the same values.",
    'Respond ONLY with a JSON array. Each element: {"emotion": "...", "intensity": N}',
    `The array must have exactly ${n} elements, one per scene in order.`,
  ].join("\n");
  const user = [`Analyze the emotional arc for these ${n} scenes:`, "", ...describeScenes(scenes, nodes)].join("\n");
  return [
    { role: "system", content: system },
    { role: "user", content: user },
  ];
}

/** The model's list; anything but a non-empty list fails with "Invalid response format". */
export function arcElements(answer: unknown): unknown[] {
  if (!Array.isArray(answer) || answer.length === 0) throw new Error(ARC_TEXTS.invalid);
  return answer;
}

/**
 * An intensity from whatever the model wrote: a finite number (or numeric text) rounded and kept
 * within 1 to 10; anything else ("high", "7/10", missing) is 5.
 */
export function intensityFrom(value: unknown): number {
  const number = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  if (!Number.isFinite(number)) return 5;
  return Math.min(10, Math.max(1, Math.round(number)));
}

/** The emotion the model named (case and surrounding spaces ignored), else calm. */
export function emotionFrom(value: unknown): EmotionKey {
  const key = typeof value === "string" ? value.trim().toLowerCase() : "";
  return EMOTIONS.find((emotion) => emotion.key === key)?.key ?? "calm";
}

/**
 * The outline with the model's list put onto the described scenes: element i belongs to the i-th
 * described scene, found again by the scene object itself or by its id, wherever it now stands.
 * A scene without an element (or no longer described) stays as it is.
 */
export function applyArc(outline: Outline, described: readonly ArcScene[], elements: readonly unknown[]): Outline {
  const byScene = new Map<OutlineScene, unknown>();
  const byId = new Map<string, unknown>();
  described.forEach(({ scene }, index) => {
    if (index >= elements.length) return;
    byScene.set(scene, elements[index]);
    const id = idOf(scene);
    if (id && !byId.has(id)) byId.set(id, elements[index]);
  });
  const elementFor = (scene: OutlineScene): unknown => {
    if (byScene.has(scene)) return byScene.get(scene);
    const id = idOf(scene);
    return id && byId.has(id) ? byId.get(id) : undefined;
  };
  return {
    acts: outline.acts.map((act) => ({
      ...act,
      scenes: act.scenes.map((scene) => {
        const element = elementFor(scene);
        if (element === undefined) return scene;
        const fields = isJsonObject(element) ? element : {};
        return {
          ...scene,
          emotionalTarget: emotionFrom(fields.emotion),
          emotionalIntensity: intensityFrom(fields.intensity),
        };
      }),
    })),
  };
}
