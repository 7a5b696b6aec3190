// The eight emotions a scene can aim at, with their labels and theme colours, and how a scene's
// emotion and intensity read when stored values are missing or odd. The Outline tab and the Draft
// tab's outline strip show them alike.
import type { OutlineScene } from "./outline";

export const EMOTIONS = [
  { key: "tension", label: "Tension" },
  { key: "hope", label: "Hope" },
  { key: "dread", label: "Dread" },
  { key: "joy", label: "Joy" },
  { key: "calm", label: "Calm" },
  { key: "grief", label: "Grief" },
  { key: "wonder", label: "Wonder" },
  { key: "anger", label: "Anger" },
] as const;

export type EmotionKey = (typeof EMOTIONS)[number]["key"];

const isEmotion = (value: unknown): value is EmotionKey => EMOTIONS.some((emotion) => emotion.key === value);

/** A scene's emotion: its target when that is one of the eight, else calm. */
export const sceneEmotion = (scene: OutlineScene): EmotionKey => (isEmotion(scene.emotionalTarget) ? scene.emotionalTarget : "calm");

export const emotionLabel = (key: EmotionKey): string => EMOTIONS.find((emotion) => emotion.key === key)?.label ?? "Calm";

/** A scene's intensity: a whole number from 1 to 10, 5 when it has none. */
export function sceneIntensity(scene: OutlineScene): number {
  const value = scene.emotionalIntensity;
  if (typeof value !== "number" || !Number.isFinite(value)) return 5;
  return Math.min(10, Math.max(1, Math.round(value)));
}

/** The emotion's colour, optionally see-through (0 to 1). */
export const emotionColor = (key: EmotionKey, alpha?: number): string =>
  alpha === undefined ? `hsl(var(--emotion-${key}))` : `hsl(var(--emotion-${key}) / ${alpha})`;
