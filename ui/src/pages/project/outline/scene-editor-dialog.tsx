// "Edit Scene": every field of one outline scene. The form starts as a copy of the scene, so keys
// the form does not show are kept, and a field the writer leaves alone is not added.
import { useId, useState, type ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input, Label, Select, Textarea } from "../../../components/ui/input";
import { textOf, type OutlineScene } from "../../../lib/outline/outline";
import { EMOTIONS, sceneEmotion, sceneIntensity } from "../../../lib/outline/emotions";

export interface SceneEditorDialogProps {
  /** The scene being edited; the dialog is closed when none. */
  scene: OutlineScene | null;
  onCancel: () => void;
  onSave: (scene: OutlineScene) => void;
}

export function SceneEditorDialog({ scene, onCancel, onSave }: SceneEditorDialogProps) {
  return (
    <Dialog open={scene !== null} onOpenChange={(open) => (open ? undefined : onCancel())} title="Edit Scene" className="max-w-2xl">
      {/* Keyed by the scene so each opening starts from that scene's values. */}
      {scene ? <SceneForm key={JSON.stringify(scene)} scene={scene} onCancel={onCancel} onSave={onSave} /> : null}
    </Dialog>
  );
}

type TextKey = "title" | "summary" | "purpose" | "setting" | "conflict" | "outcome" | "pov";

function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children(id)}
    </div>
  );
}

function SceneForm({ scene, onCancel, onSave }: { scene: OutlineScene; onCancel: () => void; onSave: (scene: OutlineScene) => void }) {
  const [form, setForm] = useState<OutlineScene>(() => ({ ...scene }));
  const set = (key: keyof OutlineScene, value: unknown) => setForm((old) => ({ ...old, [key]: value }));
  const intensity = sceneIntensity(form);

  const text = (key: TextKey, label: string, rows?: number) => (
    <Field label={label}>
      {(id) =>
        rows ? (
          <Textarea id={id} rows={rows} value={textOf(form[key])} onChange={(event) => set(key, event.target.value)} />
        ) : (
          <Input id={id} value={textOf(form[key])} onChange={(event) => set(key, event.target.value)} />
        )
      }
    </Field>
  );

  return (
    <form
      className="flex min-h-0 flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        onSave(form);
      }}
    >
      {/* The fields scroll on a short window; the buttons below stay in view. */}
      <div className="-mx-1 flex max-h-[65vh] flex-col gap-4 overflow-y-auto px-1 pb-1">
        {text("title", "Title")}
        {text("summary", "Summary", 2)}
        <div className="grid gap-4 sm:grid-cols-2">
          {text("purpose", "Purpose")}
          {text("setting", "Setting")}
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          {text("conflict", "Conflict", 2)}
          {text("outcome", "Outcome", 2)}
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          {text("pov", "POV Character")}
          <Field label="Emotional Target">
            {(id) => (
              <Select id={id} value={sceneEmotion(form)} onChange={(event) => set("emotionalTarget", event.target.value)}>
                {EMOTIONS.map((emotion) => (
                  <option key={emotion.key} value={emotion.key}>
                    {emotion.label}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        </div>
        <Field label="Intensity">
          {(id) => (
            <div className="flex flex-col gap-1">
              <div className="flex items-center gap-3">
                <input
                  id={id}
                  type="range"
                  min={1}
                  max={10}
                  step={1}
                  value={intensity}
                  aria-valuetext={`${intensity}/10`}
                  className="h-2 flex-1 cursor-pointer accent-primary"
                  onChange={(event) => set("emotionalIntensity", Number(event.target.value))}
                />
                <span className="w-12 text-right text-sm font-medium tabular-nums">{intensity}/10</span>
              </div>
              <div className="flex justify-between pr-14 text-xs text-muted-foreground" aria-hidden="true">
                <span>Subtle</span>
                <span>Intense</span>
              </div>
            </div>
          )}
        </Field>
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit">Save Scene</Button>
      </div>
    </form>
  );
}
