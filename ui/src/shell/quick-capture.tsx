// Quick Capture: a floating button and Ctrl+Shift+Q open a small dialog that stores an idea from any
// screen; the dashboard's captured-ideas panel shows it later.
import { Lightbulb } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { notify } from "../components/notifications";
import { focusRingClass } from "../lib/a11y";
import { callOrReport } from "../components/call-or-report";
import { joinClassNames } from "../lib/join-class-names";
import { modifierLabel } from "../lib/modifier-label";
import type { Project } from "../core/records/projects";
import type { CreateQuickIdea, IdeaType } from "../core/records/quick-ideas";
import { useShortcuts } from "../hooks/use-shortcuts";
import { Button } from "../components/ui/button";
import { Dialog } from "../components/ui/dialog";
import { Select, Textarea } from "../components/ui/input";
import { Tooltip, TooltipProvider } from "../components/ui/tooltip";

export const IDEA_TYPES: Array<{ value: IdeaType; label: string }> = [
  { value: "general", label: "General" },
  { value: "dialogue", label: "Dialogue" },
  { value: "scene", label: "Scene" },
  { value: "character", label: "Character" },
  { value: "worldbuilding", label: "Worldbuilding" },
];

export interface QuickCaptureProps {
  /** The project chosen in the dialog to begin with; the choice follows it when it changes. */
  currentProjectId?: string;
}

export function QuickCapture({ currentProjectId }: QuickCaptureProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [ideaType, setIdeaType] = useState<IdeaType>("general");
  const [projectId, setProjectId] = useState(currentProjectId ?? "");
  const [projects, setProjects] = useState<Project[]>([]);
  const [saving, setSaving] = useState(false);
  // Set at once, before the next render, so a double click or a repeated Ctrl+Enter stores one idea.
  const busy = useRef(false);
  // The text a capture stores: emptied at once when it is stored, so that a repeated Ctrl+Enter
  // handled before the dialog has closed finds nothing left to store.
  const toStore = useRef(text);
  toStore.current = text;

  useEffect(() => setProjectId(currentProjectId ?? ""), [currentProjectId]);

  const openDialog = () => {
    setOpen(true);
    void callOrReport("list_projects", {}, { failure: "Failed to load projects", quiet: true }).then((outcome) => {
      if (outcome.ok) setProjects(outcome.answer);
    });
  };

  const shortcuts = useMemo(() => ({ "ctrl+shift+q": openDialog }), []);
  useShortcuts(shortcuts);

  const blank = !/\S/.test(text);
  const capture = async () => {
    if (!/\S/.test(toStore.current) || busy.current) return;
    busy.current = true;
    setSaving(true);
    const input: CreateQuickIdea = { content: toStore.current.trim(), ideaType };
    if (projectId !== "") input.projectId = projectId;
    const outcome = await callOrReport("create_quick_idea", { input }, { failure: "Failed to capture idea", notice: "Failed to save idea" });
    if (outcome.ok) {
      notify.success("Idea captured!");
      toStore.current = "";
      setText("");
      setIdeaType("general");
      setOpen(false);
    }
    busy.current = false;
    setSaving(false);
  };

  const onTextKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void capture();
    }
  };

  return (
    <>
      <TooltipProvider delayDuration={300}>
        <Tooltip content={`Quick Capture (${modifierLabel}+Shift+Q)`} side="left">
          <button
            type="button"
            aria-label="Quick Capture"
            onClick={openDialog}
            className={joinClassNames(
              "fixed right-6 bottom-6 z-40 flex h-12 w-12 items-center justify-center rounded-full bg-primary text-primary-foreground",
              "shadow-lg shadow-primary/30 transition-transform duration-150 hover:scale-110 active:scale-95",
              focusRingClass,
            )}
          >
            <Lightbulb className="h-5 w-5" aria-hidden="true" />
          </button>
        </Tooltip>
      </TooltipProvider>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        className="max-w-md"
        title={
          <>
            <Lightbulb className="h-5 w-5 text-warning" aria-hidden="true" />
            Quick Capture
          </>
        }
      >
        <Textarea
          autoFocus
          rows={3}
          dir="auto"
          aria-label="Idea"
          value={text}
          placeholder="Jot down your idea..."
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onTextKeyDown}
        />
        <div className="flex gap-2">
          <Select
            aria-label="Idea type"
            className="w-36 shrink-0"
            value={ideaType}
            onChange={(event) => setIdeaType(event.target.value as IdeaType)}
          >
            {IDEA_TYPES.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </Select>
          <Select
            aria-label="Project"
            className="min-w-0 flex-1"
            value={projectId}
            onChange={(event) => setProjectId(event.target.value)}
          >
            <option value="">No project</option>
            {projects.map((project) => (
              <option key={project.id} value={project.id}>
                {project.title}
              </option>
            ))}
          </Select>
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => setOpen(false)}>
            Cancel
          </Button>
          <Button disabled={blank || saving} onClick={() => void capture()}>
            {`Capture (${modifierLabel}+Enter)`}
          </Button>
        </div>
      </Dialog>
    </>
  );
}
