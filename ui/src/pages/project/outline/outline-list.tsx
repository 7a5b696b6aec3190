// The list view: one folding card per act, its scenes as rows that drag into a new order within the
// act (by their handle, or by keyboard), the act's add-scene field, and the model's buttons for an
// act and a scene. While `locked` only the folds work: nothing can be changed or dragged.
import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, ChevronRight, GripVertical, Pencil, Plus, Sparkles, Trash2 } from "lucide-react";
import { useState } from "react";
import { Button } from "../../../components/ui/button";
import { Input } from "../../../components/ui/input";
import { Tooltip } from "../../../components/ui/tooltip";
import { textOf, type OutlineScene } from "../../../lib/outline/outline";
import { EmotionBadge } from "../../../components/emotion-badge";
import type { OutlineAct } from "./outline-model";
import { sceneKey } from "./scene-keys";

export interface OutlineListProps {
  acts: OutlineAct[];
  expanded: ReadonlySet<number>;
  onToggleAct: (actIndex: number) => void;
  onDeleteAct: (actIndex: number) => void;
  /** The act whose add-scene field is open, or null. */
  addingTo: number | null;
  onOpenAdd: (actIndex: number | null) => void;
  onAddScene: (actIndex: number, title: string) => boolean;
  onEditScene: (actIndex: number, sceneIndex: number) => void;
  onDeleteScene: (actIndex: number, sceneIndex: number) => void;
  onMoveScene: (actIndex: number, from: number, to: number) => void;
  onRegenerateAct: (actIndex: number) => void;
  onRegenerateScene: (actIndex: number, sceneIndex: number) => void;
  onAddScenesWithAi: (actIndex: number) => void;
  /** Yes while the model works on the outline: every control but the folds rests. */
  locked: boolean;
}

const AI_TEXTS = {
  regenerateAct: "Regenerate this act with AI",
  regenerateScene: "Regenerate this scene with AI",
  addScenes: "Add scenes with AI",
  addScenesTip: "Use AI to draft additional scenes for this act",
};

const sceneWord = (n: number) => `${n} scene${n === 1 ? "" : "s"}`;

export function OutlineList(props: OutlineListProps) {
  return (
    <div className="flex flex-col gap-4" data-testid="outline-list">
      {props.acts.map((act, actIndex) => (
        <ActCard key={actIndex} act={act} actIndex={actIndex} {...props} />
      ))}
    </div>
  );
}

function ActCard({
  act,
  actIndex,
  expanded,
  onToggleAct,
  onDeleteAct,
  addingTo,
  onOpenAdd,
  onAddScene,
  onEditScene,
  onDeleteScene,
  onMoveScene,
  onRegenerateAct,
  onRegenerateScene,
  onAddScenesWithAi,
  locked,
}: OutlineListProps & { act: OutlineAct; actIndex: number }) {
  const open = expanded.has(actIndex);
  const bodyId = `outline-act-${actIndex}`;
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const keys = act.scenes.map((scene) => sceneKey(scene));

  const dragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = keys.indexOf(String(active.id));
    const to = keys.indexOf(String(over.id));
    if (from >= 0 && to >= 0) onMoveScene(actIndex, from, to);
  };

  return (
    <section className="rounded-lg border bg-card text-card-foreground shadow-sm" data-testid="outline-act">
      <div className="flex items-start gap-2 p-4">
        <button
          type="button"
          className="flex min-w-0 flex-1 items-start gap-2 rounded-md text-left focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none"
          aria-expanded={open}
          aria-controls={bodyId}
          onClick={() => onToggleAct(actIndex)}
        >
          {open ? (
            <ChevronDown className="mt-0.5 h-5 w-5 shrink-0 text-muted-foreground" aria-hidden="true" />
          ) : (
            <ChevronRight className="mt-0.5 h-5 w-5 shrink-0 text-muted-foreground" aria-hidden="true" />
          )}
          <span className="flex min-w-0 flex-col gap-0.5">
            <span dir="auto" className="font-semibold [overflow-wrap:anywhere]">
              {act.title}
            </span>
            {act.description ? <span dir="auto" className="text-sm text-muted-foreground [overflow-wrap:anywhere]">{act.description}</span> : null}
            <span className="text-xs text-muted-foreground">{sceneWord(act.scenes.length)}</span>
          </span>
        </button>
        <Tooltip content={AI_TEXTS.regenerateAct} side="top">
          <Button variant="ghost" size="icon" aria-label={AI_TEXTS.regenerateAct} disabled={locked} onClick={() => onRegenerateAct(actIndex)}>
            <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />
          </Button>
        </Tooltip>
        <Button variant="ghost" size="icon" aria-label="Delete act" disabled={locked} onClick={() => onDeleteAct(actIndex)}>
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
      {open ? (
        <div id={bodyId} className="flex flex-col gap-2 border-t px-4 pt-3 pb-4">
          <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={dragEnd}>
            <SortableContext items={keys} strategy={verticalListSortingStrategy}>
              <ol className="flex flex-col gap-2">
                {act.scenes.map((scene, sceneIndex) => (
                  <SceneRow
                    key={keys[sceneIndex]}
                    id={keys[sceneIndex]}
                    scene={scene}
                    locked={locked}
                    onRegenerate={() => onRegenerateScene(actIndex, sceneIndex)}
                    onEdit={() => onEditScene(actIndex, sceneIndex)}
                    onDelete={() => onDeleteScene(actIndex, sceneIndex)}
                  />
                ))}
              </ol>
            </SortableContext>
          </DndContext>
          {addingTo === actIndex ? (
            <AddSceneField locked={locked} onAdd={(title) => onAddScene(actIndex, title)} onCancel={() => onOpenAdd(null)} />
          ) : (
            <div className="flex gap-2">
              <Button variant="outline" size="sm" disabled={locked} onClick={() => onOpenAdd(actIndex)}>
                <Plus className="h-4 w-4" aria-hidden="true" />
                Add Scene
              </Button>
              <Tooltip content={AI_TEXTS.addScenesTip} side="top">
                <Button variant="outline" size="sm" disabled={locked} onClick={() => onAddScenesWithAi(actIndex)}>
                  <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />
                  {AI_TEXTS.addScenes}
                </Button>
              </Tooltip>
            </div>
          )}
        </div>
      ) : null}
    </section>
  );
}

interface SceneRowProps {
  id: string;
  scene: OutlineScene;
  locked: boolean;
  onRegenerate: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function SceneRow({ id, scene, locked, onRegenerate, onEdit, onDelete }: SceneRowProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id, disabled: locked });
  const title = textOf(scene.title).trim();
  const summary = textOf(scene.summary);
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      className={`group flex items-start gap-2 rounded-md border bg-background p-3 ${isDragging ? "relative z-10 shadow-lg" : ""}`}
      data-testid="outline-scene"
    >
      <button
        type="button"
        ref={setActivatorNodeRef}
        disabled={locked}
        className="mt-0.5 cursor-grab touch-none rounded text-muted-foreground hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none disabled:cursor-default disabled:opacity-50"
        {...attributes}
        {...listeners}
        aria-label="Drag to reorder scene"
      >
        <GripVertical className="h-4 w-4" aria-hidden="true" />
      </button>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex flex-wrap items-center gap-2">
          <span dir="auto" className={`font-medium [overflow-wrap:anywhere] ${title ? "" : "text-muted-foreground italic"}`}>{title || "Untitled scene"}</span>
          <EmotionBadge scene={scene} />
        </div>
        {summary ? (
          <p dir="auto" className="text-sm text-muted-foreground [overflow-wrap:anywhere]">
            {summary}
          </p>
        ) : null}
      </div>
      <div className="flex shrink-0 gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
        <Tooltip content={AI_TEXTS.regenerateScene} side="top">
          <Button variant="ghost" size="icon" className="h-8 w-8" aria-label={AI_TEXTS.regenerateScene} disabled={locked} onClick={onRegenerate}>
            <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />
          </Button>
        </Tooltip>
        <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Edit scene" disabled={locked} onClick={onEdit}>
          <Pencil className="h-4 w-4" aria-hidden="true" />
        </Button>
        <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Delete scene" disabled={locked} onClick={onDelete}>
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
    </li>
  );
}

function AddSceneField({ locked, onAdd, onCancel }: { locked: boolean; onAdd: (title: string) => boolean; onCancel: () => void }) {
  const [text, setText] = useState("");
  const add = () => {
    if (onAdd(text)) setText("");
  };
  return (
    <div className="flex gap-2">
      <Input
        autoFocus
        value={text}
        placeholder="Scene title..."
        disabled={locked}
        aria-label="Scene title"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            add();
          } else if (event.key === "Escape") onCancel();
        }}
      />
      <Button size="sm" className="h-9" disabled={locked || text.trim() === ""} onClick={add}>
        Add
      </Button>
      <Button variant="outline" size="sm" className="h-9" onClick={onCancel}>
        Cancel
      </Button>
    </div>
  );
}
