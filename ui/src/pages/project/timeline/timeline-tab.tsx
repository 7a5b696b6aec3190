// The Timeline tab: the book's events as vertical timelines (the story's own chronology, the
// historical backdrop, or both), edited in a dialog, linked to chapters and characters, reordered by
// dragging, and filled from the outline and the world's history with "Sync from Outline".
import { BookOpen, Calendar, Clock, Loader2, Plus, ScrollText, Sparkles, type LucideIcon } from "lucide-react";
import { useId, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Label, Select } from "../../../components/ui/input";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { TimelineEvent } from "../../../core/records/timeline-events";
import { joinClassNames } from "../../../lib/join-class-names";
import type { WorkspaceTabProps } from "../tab-props";
import { TimelineEventDialog } from "./timeline-event-dialog";
import { HISTORICAL_TONE, STORY_TONE, TimelineEventList } from "./timeline-event-list";
import {
  emptyForm,
  eventsOfMode,
  formFromEvent,
  modeForView,
  storyEvents,
  storySummary,
  type EventForm,
  type TimelineView,
} from "./timeline-events";
import { useTimelineData } from "./use-timeline-data";

const VIEWS: Array<{ value: TimelineView; label: string; icon: LucideIcon }> = [
  { value: "story", label: "Story", icon: BookOpen },
  { value: "historical", label: "Historical", icon: ScrollText },
  { value: "combined", label: "Combined", icon: Calendar },
];

const TEXTS = {
  storyEmpty: "No story events yet. Add your first event to map out your story's chronology.",
  storyFiltered: "No story events match the selected filter",
  historicalEmpty: "No historical events yet. Historical events set the backdrop for your story world.",
};

interface DialogState {
  editing: TimelineEvent | null;
  form: EventForm;
  /** A fresh key per opening, so the dialog starts from its form every time. */
  key: number;
}

export function TimelineTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const data = useTimelineData(projectId);
  const [view, setView] = useState<TimelineView>("story");
  const [characterFilter, setCharacterFilter] = useState<string | null>(null);
  const [dialog, setDialog] = useState<DialogState | null>(null);
  const filterId = useId();
  // Another book: its characters differ, and an open dialog belonged to the book before.
  const [shownFor, setShownFor] = useState(projectId);
  if (shownFor !== projectId) {
    setShownFor(projectId);
    setCharacterFilter(null);
    setDialog(null);
  }

  if (data.loading) {
    return (
      <div className="flex h-64 items-center justify-center" data-testid="timeline-tab">
        <Loader2 className="h-8 w-8 animate-spin text-muted-foreground" aria-label="Loading timeline" />
      </div>
    );
  }

  const story = storyEvents(data.events, characterFilter);
  const storyShown = view === "combined" ? [...story, ...eventsOfMode(data.events, "COMBINED")] : story;
  const historical = eventsOfMode(data.events, "HISTORICAL");
  const summary = storySummary(story);
  const listProps = {
    nodes: data.nodes,
    characters: data.characters,
    onEdit: (event: TimelineEvent) => setDialog({ editing: event, form: formFromEvent(event), key: Date.now() }),
    onDelete: (event: TimelineEvent) => void data.remove(event),
    onMove: (movedId: string, overId: string) => void data.reorder(movedId, overId),
  };

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-6 p-6" data-testid="timeline-tab">
      <Card className="flex flex-wrap items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-lg font-semibold">
          <Clock className="h-5 w-5 text-primary" aria-hidden="true" />
          Timeline
        </h2>
        <div className="flex flex-wrap items-center gap-2">
          <div className="flex rounded-md border p-0.5" role="group" aria-label="Timeline view">
            {VIEWS.map(({ value, label, icon: Icon }) => (
              <button
                key={value}
                type="button"
                aria-pressed={view === value}
                aria-label={label}
                className={joinClassNames(
                  "inline-flex h-8 items-center gap-1.5 rounded px-3 text-sm font-medium transition-colors focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
                  view === value ? "bg-primary text-primary-foreground" : "text-muted-foreground hover:bg-accent hover:text-accent-foreground",
                )}
                onClick={() => setView(value)}
              >
                <Icon className="h-4 w-4" aria-hidden="true" />
                <span className="hidden md:inline">{label}</span>
              </button>
            ))}
          </div>
          <TooltipProvider delayDuration={300}>
            <Tooltip content="Create timeline events from your outline scenes and worldbuilding history" side="bottom">
              <Button variant="outline" className="border-ai/40 text-ai-strong hover:bg-ai/10 hover:text-ai-strong" disabled={data.syncing} onClick={() => void data.sync()}>
                {data.syncing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Sparkles className="h-4 w-4" aria-hidden="true" />}
                {data.syncing ? "Syncing..." : "Sync from Outline"}
              </Button>
            </Tooltip>
          </TooltipProvider>
          <Button onClick={() => setDialog({ editing: null, form: emptyForm(modeForView(view)), key: Date.now() })}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            Add Event
          </Button>
        </div>
      </Card>

      {view === "story" && data.characters.length > 0 ? (
        <Card className="flex flex-wrap items-center gap-3 py-3">
          <Label htmlFor={filterId}>Filter by character:</Label>
          <Select
            id={filterId}
            aria-label="Filter by character"
            className="w-auto min-w-48"
            value={characterFilter ?? ""}
            onChange={(e) => setCharacterFilter(e.target.value === "" ? null : e.target.value)}
          >
            <option value="">All characters</option>
            {data.characters.map((character) => (
              <option key={character.id} value={character.id}>
                {character.name}
              </option>
            ))}
          </Select>
        </Card>
      ) : null}

      {view !== "historical" ? (
        <TimelineEventList
          {...listProps}
          label="Story timeline"
          events={storyShown}
          tone={STORY_TONE}
          icon={view === "combined" ? Calendar : BookOpen}
          emptyText={characterFilter !== null ? TEXTS.storyFiltered : TEXTS.storyEmpty}
        />
      ) : null}

      {view === "combined" ? (
        <div className="flex items-center gap-3" role="separator">
          <span className="h-px flex-1 bg-border" aria-hidden="true" />
          <span className="text-sm font-medium text-muted-foreground">Historical Background</span>
          <span className="h-px flex-1 bg-border" aria-hidden="true" />
        </div>
      ) : null}

      {view !== "story" ? (
        <TimelineEventList
          {...listProps}
          label="Historical timeline"
          events={historical}
          tone={HISTORICAL_TONE}
          icon={view === "combined" ? Calendar : ScrollText}
          emptyText={TEXTS.historicalEmpty}
        />
      ) : null}

      {view === "story" && story.length > 0 ? (
        <div className="grid grid-cols-3 gap-3" data-testid="timeline-summary">
          {[
            [summary.events, "Story Events"],
            [summary.characters, "Characters Involved"],
            [summary.chapters, "Chapters Linked"],
          ].map(([figure, label]) => (
            <Card key={label} className="flex flex-col items-center gap-1 py-4 text-center">
              <span className="text-2xl font-bold">{figure}</span>
              <span className="text-xs text-muted-foreground">{label}</span>
            </Card>
          ))}
        </div>
      ) : null}

      {dialog ? (
        <TimelineEventDialog
          key={dialog.key}
          open
          editing={dialog.editing}
          initial={dialog.form}
          nodes={data.nodes}
          characters={data.characters}
          onClose={() => setDialog(null)}
          onSave={(form) => data.save(form, dialog.editing)}
        />
      ) : null}
    </div>
  );
}
