// "Clone for Next Book": a new project that takes over the chosen parts of an existing one, alone or
// as the next book of a shared series.
import { CheckCircle2, Copy, Link2, Loader2 } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { notify } from "./notifications";
import { callOrReport } from "./call-or-report";
import { joinClassNames } from "../lib/join-class-names";
import type { CloneOptions, CloneProjectInput, CloneProjectResult } from "../core/records/project-batches";
import { Button } from "./ui/button";
import { Dialog } from "./ui/dialog";
import { Input, Label } from "./ui/input";

export const DEFAULT_CLONE_OPTIONS: CloneOptions = {
  sharedWithSeries: false,
  includeOutline: true,
  includeCharacters: true,
  includeRelationships: true,
  includeWorldbuilding: true,
  includeConsistency: true,
  includeTimeline: true,
  includeCompass: true,
  includeStyle: true,
  includeChapters: false,
};

type IncludeKey = Exclude<keyof CloneOptions, "sharedWithSeries">;

export const COPY_ROWS: ReadonlyArray<{ key: IncludeKey; label: string; description: string }> = [
  { key: "includeOutline", label: "Outline structure", description: "Acts, scenes, emotional beats" },
  { key: "includeCharacters", label: "Characters & bios", description: "Profiles, arcs, motivations" },
  { key: "includeRelationships", label: "Character relationships", description: "Requires characters" },
  { key: "includeWorldbuilding", label: "Worldbuilding bible", description: "Locations, factions, magic, cultures" },
  { key: "includeConsistency", label: "Consistency items", description: "Tracked rules and facts" },
  { key: "includeTimeline", label: "Timeline events", description: "Story and historical events" },
  { key: "includeCompass", label: "Story Compass", description: "Theme, conflict, world rules, goals" },
  { key: "includeStyle", label: "Style settings", description: "Genre, tone, POV, tense, guidelines" },
  { key: "includeChapters", label: "Drafted chapters", description: "Manuscript text (off by default)" },
];

// Sharing a series replaces copying these three.
const SHARED_BY_SERIES = new Set<IncludeKey>(["includeCharacters", "includeWorldbuilding", "includeConsistency"]);

const COUNT_LINES: Array<{ key: keyof Omit<CloneProjectResult, "project">; text: string }> = [
  { key: "characterCount", text: " characters copied" },
  { key: "worldbuildingCount", text: " worldbuilding elements copied" },
  { key: "consistencyCount", text: " consistency items copied" },
  { key: "relationshipCount", text: " relationships copied" },
  { key: "timelineCount", text: " timeline events copied" },
  { key: "chapterCount", text: " chapters copied" },
];

/** The options after one checkbox was toggled: characters off takes relationships off with it. */
export function toggleCloneOption(options: CloneOptions, key: keyof CloneOptions): CloneOptions {
  const next = { ...options, [key]: !options[key] };
  if (key === "includeCharacters" && !next.includeCharacters) next.includeRelationships = false;
  return next;
}

export interface CloneProjectDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  sourceProjectId: string;
  sourceProjectTitle: string;
  /** Where the focus goes when the dialog closes (see `Dialog`). */
  returnFocusTo?: () => HTMLElement | null | undefined;
}

export function CloneProjectDialog({
  open,
  onOpenChange,
  sourceProjectId,
  sourceProjectTitle,
  returnFocusTo,
}: CloneProjectDialogProps) {
  const navigate = useNavigate();
  const [title, setTitle] = useState("");
  const [options, setOptions] = useState<CloneOptions>(DEFAULT_CLONE_OPTIONS);
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState("");
  const [result, setResult] = useState<{ clone: CloneProjectResult; shared: boolean } | null>(null);

  const changeOpen = (next: boolean) => {
    if (busy) return;
    if (!next) {
      setTitle("");
      setOptions(DEFAULT_CLONE_OPTIONS);
      setProgress("");
      setResult(null);
    }
    onOpenChange(next);
  };

  const trimmed = title.trim();
  const clone = async () => {
    if (trimmed === "" || busy) return;
    setBusy(true);
    setProgress("Starting clone...");
    setProgress("Cloning project...");
    const input: CloneProjectInput = { sourceId: sourceProjectId, title: trimmed, ...options };
    const outcome = await callOrReport("clone_project_batch", { input }, { failure: "Clone failed" });
    if (outcome.ok) {
      setProgress("Done!");
      setResult({ clone: outcome.answer, shared: options.sharedWithSeries });
      notify.success("Project cloned successfully");
    }
    setBusy(false);
  };

  // Enter in the title starts nothing: only the button clones.
  const onTitleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") event.preventDefault();
  };

  if (result) {
    const newProject = result.clone.project;
    return (
      <Dialog
        open={open}
        onOpenChange={changeOpen}
        returnFocusTo={returnFocusTo}
        className="max-w-md"
        title={
          <>
            <CheckCircle2 className="h-5 w-5 text-success" aria-hidden="true" />
            Project Cloned
          </>
        }
        description={
          <>
            <strong dir="auto" className="font-semibold text-foreground">
              {newProject.title}
            </strong>{" "}
            is ready.
          </>
        }
      >
        <ul className="flex flex-col gap-1 text-sm text-muted-foreground" data-testid="clone-summary">
          {result.shared ? (
            <li className="flex items-center gap-1.5 text-primary">
              <Link2 className="h-3.5 w-3.5" aria-hidden="true" />
              Characters, worldbuilding, and consistency shared with the series.
            </li>
          ) : null}
          {COUNT_LINES.filter(({ key }) => result.clone[key] > 0).map(({ key, text }) => (
            <li key={key}>
              {result.clone[key]}
              {text}
            </li>
          ))}
        </ul>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => changeOpen(false)}>
            Close
          </Button>
          <Button
            onClick={() => {
              changeOpen(false);
              navigate(`/project/${newProject.id}`);
            }}
          >
            Open Project
          </Button>
        </div>
      </Dialog>
    );
  }

  const shared = options.sharedWithSeries;
  return (
    <Dialog
      open={open}
      onOpenChange={changeOpen}
      returnFocusTo={returnFocusTo}
      className="max-h-[calc(100dvh-2rem)] max-w-lg overflow-y-auto"
      title={
        <>
          <Copy className="h-5 w-5 text-primary" aria-hidden="true" />
          Clone for Next Book
        </>
      }
      description={
        <>
          Duplicate <strong dir="auto" className="font-semibold text-foreground">
            {sourceProjectTitle}
          </strong> to start a sequel or
          companion novel with the same world.
        </>
      }
    >
      <div className="flex flex-col gap-2">
        <Label htmlFor="clone-title">New Project Title</Label>
        <Input
          id="clone-title"
          autoFocus
          dir="auto"
          value={title}
          disabled={busy}
          placeholder="e.g. Book Two: Working Title"
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={onTitleKeyDown}
        />
      </div>

      <div className="rounded-lg border border-primary/30 bg-primary/5 p-3">
        <label className="flex items-start gap-2.5 text-sm font-medium">
          <input
            type="checkbox"
            className="mt-0.5 h-4 w-4 accent-primary"
            checked={shared}
            disabled={busy}
            onChange={() => setOptions((current) => toggleCloneOption(current, "sharedWithSeries"))}
          />
          <span className="flex items-center gap-1.5">
            <Link2 className="h-4 w-4 text-primary" aria-hidden="true" />
            Part of a series (share cast, world, consistency)
          </span>
        </label>
        <p className="mt-1.5 pl-6.5 text-xs leading-relaxed text-muted-foreground">
          Both books will read from one shared character roster, worldbuilding bible, and consistency rule set. Editing
          any of these in Book 2 will update them everywhere in the series. Disables the Characters, Worldbuilding, and
          Consistency copy options below since sharing replaces copying.
        </p>
      </div>

      <div className="flex flex-col gap-2">
        <span className="text-xs font-medium tracking-wide text-muted-foreground uppercase">What to copy</span>
        <div className="divide-y rounded-lg border">
          {COPY_ROWS.map(({ key, label, description }) => {
            const sharedRow = shared && SHARED_BY_SERIES.has(key);
            const disabled = busy || sharedRow || (key === "includeRelationships" && !options.includeCharacters);
            return (
              <label
                key={key}
                className={joinClassNames(
                  "flex items-start gap-2.5 px-3 py-2 text-sm",
                  disabled ? "cursor-not-allowed opacity-55" : "cursor-pointer hover:bg-muted/40",
                )}
              >
                <input
                  type="checkbox"
                  className="mt-0.5 h-4 w-4 accent-primary"
                  checked={sharedRow ? false : options[key]}
                  disabled={disabled}
                  onChange={() => setOptions((current) => toggleCloneOption(current, key))}
                />
                <span>
                  <span className="font-medium">{label}</span>
                  {sharedRow ? <span className="text-muted-foreground"> (shared via series above)</span> : null}
                  <span className="text-xs text-muted-foreground"> — {description}</span>
                </span>
              </label>
            );
          })}
        </div>
      </div>

      {busy && progress !== "" ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
          {progress}
        </p>
      ) : null}

      <div className="flex justify-end gap-2">
        <Button variant="outline" disabled={busy} onClick={() => changeOpen(false)}>
          Cancel
        </Button>
        <Button disabled={busy || trimmed === ""} onClick={() => void clone()}>
          {busy ? (
            <>
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
              Cloning...
            </>
          ) : (
            <>
              <Copy className="h-4 w-4" aria-hidden="true" />
              Clone Project
            </>
          )}
        </Button>
      </div>
    </Dialog>
  );
}
