// The points of the emotional arc chart: one per scene in outline order.
import { textOf } from "../../../lib/outline/outline";
import { sceneEmotion, sceneIntensity, type EmotionKey } from "../../../lib/outline/emotions";
import type { Outline } from "./outline-model";

export interface ArcPoint {
  /** The scene's number in the whole outline, from 1. */
  number: number;
  title: string;
  /** The title as the axis shows it: at most 20 characters, then "..."; the number when untitled. */
  axisLabel: string;
  intensity: number;
  emotion: EmotionKey;
}

const AXIS_TITLE_LENGTH = 20;

export function arcPoints(outline: Outline): ArcPoint[] {
  return outline.acts
    .flatMap((act) => act.scenes)
    .map((scene, index) => {
      const title = textOf(scene.title);
      const chars = Array.from(title);
      return {
        number: index + 1,
        title,
        axisLabel:
          title.trim() === ""
            ? String(index + 1)
            : chars.length > AXIS_TITLE_LENGTH
              ? `${chars.slice(0, AXIS_TITLE_LENGTH).join("")}...`
              : title,
        intensity: sceneIntensity(scene),
        emotion: sceneEmotion(scene),
      };
    });
}

/** Whether the points say anything: at least one that is not calm at 5. */
export const hasArcData = (points: readonly ArcPoint[]): boolean =>
  points.some((point) => point.emotion !== "calm" || point.intensity !== 5);
