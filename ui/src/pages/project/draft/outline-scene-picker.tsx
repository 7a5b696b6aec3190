// "Outline scenes": the outline's scenes by act above the binder tree, each either "Added" (the
// binder holds it) or with a button that adds it as a chapter inside its act's part.
import { Check, Loader2, Plus, X } from "lucide-react";
import { Button } from "../../../components/ui/button";
import type { Chapter } from "../../../lib/binder-tree";
import { isSceneAdded, pickerActs } from "../../../lib/outline/matched-scene";
import { sameTitle, storedActs } from "../../../lib/outline/outline";

export interface OutlineScenePickerProps {
  outline: unknown;
  nodes: Chapter[];
  /** The title of the scene being added, while one is. */
  addingTitle: string | null;
  onAdd: (act: { id: string | null; title: unknown }, scene: { id: string | null; title: string }) => void;
  onClose: () => void;
}

export function OutlineScenePicker({ outline, nodes, addingTitle, onAdd, onClose }: OutlineScenePickerProps) {
  const hasActs = storedActs(outline).length > 0;
  const acts = pickerActs(outline);
  return (
    <section aria-label="Outline scenes" className="flex max-h-[40vh] min-h-0 flex-col border-b bg-background/60" data-testid="outline-scene-picker">
      <div className="flex items-center justify-between px-3 py-1.5">
        <h3 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">Outline scenes</h3>
        <Button variant="ghost" size="icon" className="h-6 w-6" aria-label="Close picker" title="Close picker" onClick={onClose}>
          <X className="h-3.5 w-3.5" aria-hidden="true" />
        </Button>
      </div>
      <div className="min-h-0 overflow-y-auto px-3 pb-2">
        {!hasActs ? (
          <p className="text-xs text-muted-foreground">
            Your outline is empty. Generate or write one in the Outline tab, then come back here to add scenes to your binder.
          </p>
        ) : acts.length === 0 ? (
          <p className="text-xs text-muted-foreground">Your outline has no scenes yet. Add them in the Outline tab.</p>
        ) : (
          acts.map((act, actIndex) => (
            <div key={act.id ?? actIndex} className="mb-2">
              <p className="truncate text-xs font-medium">{act.heading}</p>
              <ul className="mt-0.5 flex flex-col">
                {act.scenes.map((scene, sceneIndex) => {
                  const added = isSceneAdded(scene, nodes);
                  const adding = addingTitle !== null && sameTitle(addingTitle, scene.title);
                  return (
                    <li key={scene.id ?? sceneIndex} className="flex items-center gap-1.5 py-0.5 pl-2 text-xs">
                      <span className="min-w-0 flex-1 truncate" title={scene.title}>
                        {scene.title}
                      </span>
                      {added ? (
                        <span className="inline-flex items-center gap-0.5 rounded-full bg-success/15 px-1.5 py-0.5 text-[10px] font-medium text-success-strong">
                          <Check className="h-3 w-3" aria-hidden="true" />
                          Added
                        </span>
                      ) : (
                        <Button
                          variant="ghost"
                          size="icon"
                          className="h-6 w-6"
                          aria-label={`Add "${scene.title}" to binder`}
                          title={`Add "${scene.title}" to binder`}
                          disabled={adding}
                          onClick={() => onAdd({ id: act.id, title: act.title }, scene)}
                        >
                          {adding ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" /> : <Plus className="h-3.5 w-3.5" aria-hidden="true" />}
                        </Button>
                      )}
                    </li>
                  );
                })}
              </ul>
            </div>
          ))
        )}
      </div>
    </section>
  );
}
