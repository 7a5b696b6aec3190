// The corkboard: per act a grid of scene cards; a card opens the scene editor, and the dashed last
// card goes back to the list with that act's add-scene field open.
import { Plus } from "lucide-react";
import { Tooltip } from "../../../components/ui/tooltip";
import { textOf } from "../../../lib/outline/outline";
import { emotionColor, emotionLabel, sceneEmotion, sceneIntensity } from "../../../lib/outline/emotions";
import type { OutlineAct } from "./outline-model";
import { sceneKey } from "./scene-keys";

export interface OutlineCorkboardProps {
  acts: OutlineAct[];
  onEditScene: (actIndex: number, sceneIndex: number) => void;
  onAddScene: (actIndex: number) => void;
  /** Yes while the model works on the outline: the cards rest. */
  locked: boolean;
}

const sceneWord = (n: number) => `${n} scene${n === 1 ? "" : "s"}`;

export function OutlineCorkboard({ acts, onEditScene, onAddScene, locked }: OutlineCorkboardProps) {
  return (
    <div className="flex flex-col gap-8" data-testid="outline-corkboard">
      {acts.map((act, actIndex) => (
        <section key={actIndex} className="flex flex-col gap-3">
          <div>
            <h3 dir="auto" className="font-semibold [overflow-wrap:anywhere]">
              {act.title}
            </h3>
            {act.description ? <p dir="auto" className="text-sm text-muted-foreground [overflow-wrap:anywhere]">{act.description}</p> : null}
            <p className="text-xs text-muted-foreground">{sceneWord(act.scenes.length)}</p>
          </div>
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-3 xl:grid-cols-4">
            {act.scenes.map((scene, sceneIndex) => {
              const title = textOf(scene.title).trim();
              const summary = textOf(scene.summary).trim();
              const pov = textOf(scene.pov).trim();
              const emotion = sceneEmotion(scene);
              const label = emotionLabel(emotion);
              return (
                <button
                  key={sceneKey(scene)}
                  type="button"
                  aria-label={`Edit scene: ${title || "Untitled scene"}`}
                  className="flex min-h-40 min-w-0 flex-col gap-2 rounded-lg border bg-card p-3 text-left text-card-foreground shadow-sm transition-shadow hover:shadow-md focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50"
                  data-testid="outline-card"
                  disabled={locked}
                  onClick={() => onEditScene(actIndex, sceneIndex)}
                >
                  <span className="flex items-start justify-between gap-2">
                    <span dir="auto" className={`line-clamp-2 font-medium [overflow-wrap:anywhere] ${title ? "" : "text-muted-foreground italic"}`}>
                      {title || "Untitled scene"}
                    </span>
                    <Tooltip content={`${label} ${sceneIntensity(scene)}/10`} side="top">
                      <span className="mt-1.5 h-2.5 w-2.5 shrink-0 rounded-full" style={{ backgroundColor: emotionColor(emotion) }} />
                    </Tooltip>
                  </span>
                  <span dir="auto" className={`line-clamp-4 flex-1 text-sm [overflow-wrap:anywhere] ${summary ? "text-muted-foreground" : "text-muted-foreground/70 italic"}`}>
                    {summary || "No summary"}
                  </span>
                  <span className="flex flex-wrap gap-1.5">
                    <span
                      className="rounded-full border px-2 py-0.5 text-xs font-medium"
                      style={{ borderColor: emotionColor(emotion), color: emotionColor(emotion), backgroundColor: emotionColor(emotion, 0.12) }}
                    >
                      {label}
                    </span>
                    {pov ? <span className="max-w-full truncate rounded-full bg-secondary px-2 py-0.5 text-xs text-secondary-foreground">POV: {pov}</span> : null}
                  </span>
                </button>
              );
            })}
            <button
              type="button"
              aria-label="Add a scene to this act"
              disabled={locked}
              className="flex min-h-40 flex-col items-center justify-center gap-2 rounded-lg border-2 border-dashed text-sm text-muted-foreground transition-colors hover:border-primary hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50"
              onClick={() => onAddScene(actIndex)}
            >
              <Plus className="h-5 w-5" aria-hidden="true" />
              Add Scene
            </button>
          </div>
        </section>
      ))}
    </div>
  );
}
