// The Outline tab: the book planned as acts and scenes, from a structure template or from scratch,
// in a list or on a corkboard, with the emotional arc of the scenes and warnings about scenes that
// look alike. Every edit is saved at once. The model can write the whole outline from the idea,
// write an act or a scene again, propose more, and give every scene its emotion.
import { LayoutGrid, List, Loader2, Plus, Sparkles } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { ChangeReviewDialog } from "../../../components/change-review-dialog";
import { RegenerateDialog } from "../../../components/regenerate-dialog";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { OutlineScene } from "../../../lib/outline/outline";
import type { WorkspaceTabProps } from "../tab-props";
import { EmotionalArcChart } from "./emotional-arc-chart";
import { OutlineCorkboard } from "./outline-corkboard";
import { OutlineList } from "./outline-list";
import {
  addAct,
  addScene,
  deleteAct,
  deleteScene,
  moveScene,
  outlineFromTemplate,
  replaceScene,
  sceneCount,
  TEMPLATES,
  type Outline,
} from "./outline-model";
import { regenerateDialogTexts, REVIEW_BADGES, reviewFields, reviewTitle } from "./outline-regeneration";
import { outlineWarnings } from "./outline-warnings";
import { OutlineWarningsPanel } from "./outline-warnings-panel";
import { SceneEditorDialog } from "./scene-editor-dialog";
import { useOutline } from "./use-outline";
import { useOutlineAi } from "./use-outline-ai";

type OutlineTabProps = Pick<WorkspaceTabProps, "projectId" | "project" | "onProjectUpdate"> &
  Partial<Pick<WorkspaceTabProps, "autoGenerate" | "onGenerationComplete">>;

const noop = () => {};

/** The question before an act with scenes is deleted. */
export const deleteActQuestion = (title: string, scenes: number) =>
  `Delete "${title}" and its ${scenes} scene${scenes === 1 ? "" : "s"}? This cannot be undone.`;

export function OutlineTab(props: OutlineTabProps) {
  // Another book starts the tab afresh: its outline, folds and dismissals belong to one book.
  return <OutlineScreen key={props.projectId} {...props} />;
}

function OutlineScreen({ projectId, project, onProjectUpdate, autoGenerate = false, onGenerationComplete = noop }: OutlineTabProps) {
  const store = useOutline(projectId, project, onProjectUpdate);
  const { ready, outline, saving } = store;
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(() => new Set([0]));
  const expandOnly = useCallback((index: number) => setExpanded(new Set([index])), []);
  const expandAlso = useCallback((index: number) => setExpanded((old) => new Set([...old, index])), []);
  const ai = useOutlineAi({ projectId, project, onProjectUpdate, autoGenerate, onGenerationComplete, store, expandOnly, expandAlso });
  // While the model works on the outline, hand edits wait: its result lands on what it was asked about.
  const commit = (next: Outline) => {
    if (!ai.locked) void store.commit(next);
  };
  const [view, setView] = useState<"list" | "corkboard">("list");
  const [editing, setEditing] = useState<{ act: number; scene: number } | null>(null);
  const [addingTo, setAddingTo] = useState<number | null>(null);
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());

  const regenTexts = ai.request ? regenerateDialogTexts(ai.request) : null;
  const proposal = ai.proposal;
  // Worked out once per change of the outline; a dismissal only filters the list.
  const allWarnings = useMemo(() => outlineWarnings(outline), [outline]);
  const warnings = useMemo(() => allWarnings.filter((warning) => !dismissed.has(warning.id)), [allWarnings, dismissed]);
  const dismissWarning = useCallback((id: string) => setDismissed((old) => new Set([...old, id])), []);
  const scenes = sceneCount(outline);
  const editedScene: OutlineScene | null = editing ? (outline.acts[editing.act]?.scenes[editing.scene] ?? null) : null;

  if (!ready) {
    return (
      <div className="flex h-full items-center justify-center" data-testid="outline-tab">
        <p className="animate-pulse text-muted-foreground">Loading outline...</p>
      </div>
    );
  }

  const toggleAct = (index: number) =>
    setExpanded((old) => {
      const next = new Set(old);
      if (next.has(index)) next.delete(index);
      else next.add(index);
      return next;
    });

  const removeAct = (index: number) => {
    if (ai.locked) return;
    const act = outline.acts[index];
    if (act.scenes.length > 0 && !window.confirm(deleteActQuestion(act.title.trim() || `Act ${index + 1}`, act.scenes.length))) return;
    commit(deleteAct(outline, index));
    // Folds and the open add-scene field follow the acts that move up.
    setExpanded((old) => new Set([...old].filter((i) => i !== index).map((i) => (i > index ? i - 1 : i))));
    setAddingTo((old) => (old === null || old === index ? null : old > index ? old - 1 : old));
    setEditing(null);
  };

  return (
    <TooltipProvider delayDuration={300}>
      <div className="mx-auto flex w-full max-w-5xl flex-col gap-6 p-6" data-testid="outline-tab">
        <header className="flex flex-wrap items-center gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="text-xl font-semibold">Story Outline</h2>
            <p className="text-sm text-muted-foreground" data-testid="outline-counts">
              {outline.acts.length} acts, {scenes} scenes
              {saving ? <span className="ml-2 animate-pulse">Saving...</span> : null}
            </p>
          </div>
          {scenes > 0 ? (
            <div className="flex rounded-md border p-0.5" role="group" aria-label="Outline view">
              <Button
                variant={view === "list" ? "primary" : "ghost"}
                size="sm"
                aria-label="List view"
                aria-pressed={view === "list"}
                onClick={() => setView("list")}
              >
                <List className="h-4 w-4" aria-hidden="true" />
              </Button>
              <Button
                variant={view === "corkboard" ? "primary" : "ghost"}
                size="sm"
                aria-label="Corkboard view"
                aria-pressed={view === "corkboard"}
                onClick={() => setView("corkboard")}
              >
                <LayoutGrid className="h-4 w-4" aria-hidden="true" />
              </Button>
            </div>
          ) : null}
          <Button variant="outline" onClick={ai.generate} disabled={ai.generating || !ai.canGenerate || ai.locked}>
            {ai.generating ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />}
            {ai.generating ? "Generating..." : "Generate with AI"}
          </Button>
          <Button
            variant="outline"
            disabled={ai.locked}
            onClick={() => {
              const index = outline.acts.length;
              commit(addAct(outline));
              setExpanded((old) => new Set([...old, index]));
            }}
          >
            <Plus className="h-4 w-4" aria-hidden="true" />
            Add Act
          </Button>
          <Tooltip content="Use AI to propose the next act based on what you have" side="bottom">
            <Button variant="outline" disabled={outline.acts.length === 0 || ai.locked} onClick={() => ai.openRegeneration("addAct")}>
              <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />
              Add act with AI
            </Button>
          </Tooltip>
        </header>

        {ai.status ? (
          <div className="flex items-center gap-3 rounded-lg border border-ai-strong/30 bg-ai-strong/5 px-4 py-3" role="status" data-testid="outline-ai-status">
            <Loader2 className="h-5 w-5 shrink-0 animate-spin text-ai-strong" aria-hidden="true" />
            <div className="min-w-0">
              <p className="text-sm font-medium">{ai.status}</p>
              <p className="text-xs text-muted-foreground">This may take a minute with local models...</p>
            </div>
          </div>
        ) : null}

        <OutlineWarningsPanel warnings={warnings} onDismiss={dismissWarning} />

        {scenes > 0 ? (
          <EmotionalArcChart outline={outline} analysing={ai.analysing} analyseDisabled={ai.locked} onAnalyse={ai.analyse} />
        ) : null}

        {outline.acts.length === 0 ? (
          <Card title="Start with a Template" description="Choose a story structure to get started, or build your own from scratch.">
            <div className="grid gap-3 sm:grid-cols-2">
              {TEMPLATES.map((template) => (
                <button
                  key={template.key}
                  type="button"
                  disabled={ai.locked}
                  className="flex flex-col items-start gap-1 rounded-lg border p-4 text-left transition-colors hover:border-primary hover:bg-primary-soft/40 focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50"
                  onClick={() => {
                    commit(outlineFromTemplate(template));
                    setExpanded(new Set([0]));
                  }}
                >
                  <span className="font-medium">{template.label}</span>
                  <span className="text-xs text-muted-foreground">{template.acts.length} acts</span>
                </button>
              ))}
            </div>
          </Card>
        ) : view === "list" ? (
          <OutlineList
            acts={outline.acts}
            expanded={expanded}
            onToggleAct={toggleAct}
            onDeleteAct={removeAct}
            addingTo={addingTo}
            onOpenAdd={setAddingTo}
            onAddScene={(act, title) => {
              const next = addScene(outline, act, title);
              if (!next) return false;
              commit(next);
              return true;
            }}
            onEditScene={(act, scene) => setEditing({ act, scene })}
            onDeleteScene={(act, scene) => commit(deleteScene(outline, act, scene))}
            onMoveScene={(act, from, to) => commit(moveScene(outline, act, from, to))}
            onRegenerateAct={(act) => ai.openRegeneration("act", act)}
            onRegenerateScene={(act, scene) => ai.openRegeneration("scene", act, scene)}
            onAddScenesWithAi={(act) => ai.openRegeneration("addScenes", act)}
            locked={ai.locked}
          />
        ) : (
          <OutlineCorkboard
            acts={outline.acts}
            locked={ai.locked}
            onEditScene={(act, scene) => setEditing({ act, scene })}
            onAddScene={(act) => {
              setView("list");
              setExpanded((old) => new Set([...old, act]));
              setAddingTo(act);
            }}
          />
        )}

        <SceneEditorDialog
          scene={editedScene}
          onCancel={() => setEditing(null)}
          onSave={(scene) => {
            if (editing) commit(replaceScene(outline, editing.act, editing.scene, scene));
            setEditing(null);
          }}
        />
        <RegenerateDialog
          open={ai.notesOpen}
          onOpenChange={ai.setNotesOpen}
          title={regenTexts?.title ?? ""}
          description={regenTexts?.description ?? ""}
          notesPlaceholder={regenTexts?.placeholder}
          notes={ai.notes}
          onNotesChange={ai.setNotes}
          isGenerating={ai.regenerating}
          onGenerate={ai.runRegeneration}
        />
        <ChangeReviewDialog
          open={proposal !== null}
          onOpenChange={(open) => (open ? undefined : ai.reject())}
          title={proposal ? reviewTitle(proposal) : ""}
          badge={proposal ? REVIEW_BADGES[proposal.result.kind] : undefined}
          fields={proposal ? reviewFields(proposal) : []}
          isApplying={ai.applying}
          onAccept={ai.accept}
          onReject={ai.reject}
        />
      </div>
    </TooltipProvider>
  );
}
