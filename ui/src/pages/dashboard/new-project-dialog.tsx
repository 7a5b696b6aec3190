// The dialog that starts a new book: an AI outline from an idea, a blank project, or an import.
import { ArrowLeft, PenTool, Sparkles, Upload, type LucideIcon } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { callOrReport } from "../../components/call-or-report";
import { focusRingClass } from "../../lib/a11y";
import { cutToUnits } from "../../lib/cut-text";
import { joinClassNames } from "../../lib/join-class-names";
import type { CreateProject } from "../../core/records/projects";
import { Button } from "../../components/ui/button";
import { Dialog } from "../../components/ui/dialog";
import { Input, Label, Textarea } from "../../components/ui/input";

/** The longest story idea the outline step takes, in UTF-16 code units. */
export const IDEA_LIMIT = 5000;

type Step = "select" | "outline" | "blank";
type Mode = "outline" | "blank" | "import";

const MODES: Array<{ mode: Mode; icon: LucideIcon; title: string; text: string; tint: string }> = [
  {
    mode: "outline",
    icon: Sparkles,
    title: "Start with AI Outline",
    text: "Describe your story idea and AI will generate characters, world, and a scene-by-scene outline.",
    tint: "bg-ai/15 text-ai-strong",
  },
  {
    mode: "blank",
    icon: PenTool,
    title: "Start from Scratch",
    text: "Jump straight into writing with a blank project.",
    tint: "bg-primary/12 text-primary",
  },
  {
    mode: "import",
    icon: Upload,
    title: "Import",
    text: "Import a manuscript file or Tallowind JSON export.",
    tint: "bg-success/15 text-success-strong",
  },
];

const HEADERS: Record<Step, { title: string; description: string }> = {
  select: { title: "Create New Project", description: "Choose how you'd like to start your project." },
  outline: {
    title: "Start with AI Outline",
    description: "Describe your story and AI will generate a full outline with characters and world.",
  },
  blank: { title: "Start from Scratch", description: "Create a blank project and start writing immediately." },
};

export interface NewProjectDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Hands over to the import dialog; without it the Import choice shows disabled. */
  onOpenImport?: () => void;
}

export function NewProjectDialog({ open, onOpenChange, onOpenImport }: NewProjectDialogProps) {
  const navigate = useNavigate();
  const [step, setStep] = useState<Step>("select");
  const [title, setTitle] = useState("");
  const [idea, setIdea] = useState("");
  const [creating, setCreating] = useState(false);
  // Set at once, before the next render, so a second Enter during a create starts nothing.
  const busy = useRef(false);

  const reset = () => {
    setStep("select");
    setTitle("");
    setIdea("");
    setCreating(false);
  };
  const changeOpen = (next: boolean) => {
    // While a create runs, Cancel, Escape and a click outside do nothing: the book is on its way.
    if (!next && busy.current) return;
    if (!next) reset();
    onOpenChange(next);
  };

  const chooseMode = (mode: Mode) => {
    if (mode === "import") {
      if (!onOpenImport) return;
      changeOpen(false);
      onOpenImport();
    } else {
      setStep(mode);
    }
  };

  const canCreate = !creating && title.trim() !== "" && (step !== "outline" || idea.trim() !== "");

  const create = async () => {
    if (!canCreate || busy.current) return;
    busy.current = true;
    setCreating(true);
    const input: CreateProject = { title: title.trim() };
    const trimmedIdea = idea.trim();
    if (trimmedIdea !== "") input.idea = trimmedIdea;
    const fromStep = step;
    const created = await callOrReport("create_project", { input }, { failure: "Failed to create project" });
    busy.current = false;
    if (created.ok) {
      const { id } = created.answer;
      changeOpen(false);
      navigate(fromStep === "outline" ? `/project/${id}?tab=outline&generate=true` : `/project/${id}?tab=draft`);
    }
    setCreating(false);
  };

  const onTitleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (step === "blank") void create();
  };

  const header = HEADERS[step];
  return (
    <Dialog
      open={open}
      onOpenChange={changeOpen}
      title={header.title}
      description={header.description}
      className={step === "select" ? "max-w-3xl" : "max-w-xl"}
    >
      {step === "select" ? (
        <div className="grid gap-3 pt-1 sm:grid-cols-3">
          {MODES.map(({ mode, icon: Icon, title: cardTitle, text, tint }) => (
            <button
              key={mode}
              type="button"
              disabled={mode === "import" && !onOpenImport}
              onClick={() => chooseMode(mode)}
              className={joinClassNames(
                "group flex flex-col items-start gap-3 rounded-xl border bg-background p-4 text-left transition-all",
                "enabled:hover:-translate-y-0.5 enabled:hover:border-primary/50 enabled:hover:shadow-md disabled:opacity-50",
                focusRingClass,
              )}
            >
              <span className={joinClassNames("flex h-10 w-10 items-center justify-center rounded-full", tint)}>
                <Icon className="h-5 w-5" aria-hidden="true" />
              </span>
              <span className="text-sm font-semibold">{cardTitle}</span>
              <span className="text-xs leading-relaxed text-muted-foreground">{text}</span>
            </button>
          ))}
        </div>
      ) : (
        <div className="flex flex-col gap-4">
          <Button
            variant="ghost"
            size="sm"
            className="-ml-2 self-start"
            disabled={creating}
            onClick={() => setStep("select")}
          >
            <ArrowLeft className="h-4 w-4" aria-hidden="true" />
            Back
          </Button>
          <div className="flex flex-col gap-2">
            <Label htmlFor="new-project-title">Project Title</Label>
            <Input
              id="new-project-title"
              autoFocus
              dir="auto"
              value={title}
              placeholder="e.g., The Dragon's Heir"
              onChange={(event) => setTitle(event.target.value)}
              onKeyDown={onTitleKeyDown}
            />
          </div>
          {step === "outline" ? (
            <div className="flex flex-col gap-2">
              <div className="flex items-center justify-between">
                <Label htmlFor="new-project-idea">Story Idea</Label>
                <span
                  id="new-project-idea-counter"
                  className="text-xs text-muted-foreground tabular-nums"
                  data-testid="idea-counter"
                >
                  {idea.length}/{IDEA_LIMIT}
                </span>
              </div>
              <Textarea
                id="new-project-idea"
                rows={5}
                dir="auto"
                aria-describedby="new-project-idea-counter"
                value={idea}
                placeholder="Describe your story idea in detail. Include genre, main characters, setting, and central conflict. The more detail you provide, the better the AI outline will be..."
                onChange={(event) => setIdea(cutToUnits(event.target.value, IDEA_LIMIT))}
              />
            </div>
          ) : (
            <div className="flex flex-col gap-2">
              <Label htmlFor="new-project-notes">Notes (optional)</Label>
              <Textarea
                id="new-project-notes"
                rows={3}
                dir="auto"
                value={idea}
                placeholder="Add any initial notes or ideas..."
                onChange={(event) => setIdea(event.target.value)}
              />
            </div>
          )}
          <div className="flex justify-end gap-2 pt-1">
            <Button variant="outline" disabled={creating} onClick={() => changeOpen(false)}>
              Cancel
            </Button>
            <Button disabled={!canCreate} onClick={() => void create()}>
              {creating ? (
                "Creating..."
              ) : step === "outline" ? (
                <>
                  <Sparkles className="h-4 w-4" aria-hidden="true" />
                  Create & Generate Outline
                </>
              ) : (
                "Create Project"
              )}
            </Button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
