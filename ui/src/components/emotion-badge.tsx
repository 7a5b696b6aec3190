// A scene's emotion in its own colour: "<Label> <intensity>/10".
import type { OutlineScene } from "../lib/outline/outline";
import { emotionColor, emotionLabel, sceneEmotion, sceneIntensity } from "../lib/outline/emotions";

export function EmotionBadge({ scene, withIntensity = true }: { scene: OutlineScene; withIntensity?: boolean }) {
  const emotion = sceneEmotion(scene);
  return (
    <span
      className="inline-flex shrink-0 items-center rounded-full border px-2 py-0.5 text-xs font-medium whitespace-nowrap"
      style={{ borderColor: emotionColor(emotion), color: emotionColor(emotion), backgroundColor: emotionColor(emotion, 0.12) }}
    >
      {emotionLabel(emotion)}
      {withIntensity ? ` ${sceneIntensity(scene)}/10` : null}
    </span>
  );
}
