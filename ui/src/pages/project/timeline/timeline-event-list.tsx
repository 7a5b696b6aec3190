// One vertical timeline: a line in the timeline's colour with a dot and a card per event, in the
// order given. Events can be dragged by their handle (or moved with Space and the arrow keys) to a
// new place among the events of the same mode.
import { DndContext, KeyboardSensor, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, MapPin, Pencil, Trash2, Users, type LucideIcon } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import type { Chapter } from "../../../core/records/chapters";
import type { TimelineEvent } from "../../../core/records/timeline-events";
import { joinClassNames } from "../../../lib/join-class-names";
import { chapterLabel, characterLabel, shownText, type CharacterChoice } from "./timeline-events";

export interface TimelineTone {
  line: string;
  dot: string;
}

export const STORY_TONE: TimelineTone = { line: "bg-primary/40", dot: "border-primary bg-primary" };
export const HISTORICAL_TONE: TimelineTone = { line: "bg-info/40", dot: "border-info bg-info" };

interface ListProps {
  label: string;
  events: TimelineEvent[];
  nodes: Chapter[];
  characters: CharacterChoice[];
  tone: TimelineTone;
  icon: LucideIcon;
  emptyText: string;
  onEdit: (event: TimelineEvent) => void;
  onDelete: (event: TimelineEvent) => void;
  onMove: (movedId: string, overId: string) => void;
}

const badge = "inline-flex max-w-full items-center gap-1 rounded-md px-2 py-0.5 text-xs font-medium [overflow-wrap:anywhere]";

export function TimelineEventList({ label, events, nodes, characters, tone, icon: Icon, emptyText, onEdit, onDelete, onMove }: ListProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  if (events.length === 0) {
    return (
      <Card className="flex flex-col items-center gap-3 py-10 text-center">
        <Icon className="h-10 w-10 text-muted-foreground/60" aria-hidden="true" />
        <p className="max-w-md text-sm text-muted-foreground">{emptyText}</p>
      </Card>
    );
  }

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const moved = events.find((e) => e.id === active.id);
    const target = events.find((e) => e.id === over.id);
    // Each mode keeps its own block on screen; a move across blocks would not show where it went.
    if (moved && target && moved.mode === target.mode) onMove(moved.id, target.id);
  };

  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={events.map((e) => e.id)} strategy={verticalListSortingStrategy}>
        <div className="relative pl-8">
          <span className={joinClassNames("absolute top-2 bottom-2 left-3 w-0.5 rounded-full", tone.line)} aria-hidden="true" />
          <ol className="flex flex-col gap-4" aria-label={label}>
            {events.map((event) => (
              <EventCard key={event.id} event={event} nodes={nodes} characters={characters} tone={tone} onEdit={onEdit} onDelete={onDelete} />
            ))}
          </ol>
        </div>
      </SortableContext>
    </DndContext>
  );
}

interface CardProps {
  event: TimelineEvent;
  nodes: Chapter[];
  characters: CharacterChoice[];
  tone: TimelineTone;
  onEdit: (event: TimelineEvent) => void;
  onDelete: (event: TimelineEvent) => void;
}

function EventCard({ event, nodes, characters, tone, onEdit, onDelete }: CardProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id: event.id });
  const date = shownText(event.eventDate);
  const description = shownText(event.description);
  const character = characterLabel(event.linkedCharacterId, characters);
  const chapter = chapterLabel(event.linkedChapterId, nodes);

  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      className={joinClassNames("relative", isDragging ? "z-10 opacity-80" : "")}
      data-testid="timeline-event"
    >
      <span className={joinClassNames("absolute top-5 -left-[1.6rem] h-3 w-3 rounded-full border-2", tone.dot)} aria-hidden="true" />
      <div className="flex gap-2 rounded-lg border bg-card p-4 text-card-foreground shadow-sm">
        <button
          type="button"
          ref={setActivatorNodeRef}
          className="-ml-2 flex h-8 w-6 shrink-0 cursor-grab items-center justify-center rounded text-muted-foreground hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
          aria-label={`Move ${event.title}`}
          {...attributes}
          {...listeners}
        >
          <GripVertical className="h-4 w-4" aria-hidden="true" />
        </button>
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          {/* The row takes the direction of its first text, the date or else the title (they have none
              of their own, or the row would skip them), so a right-to-left title starts at the right. */}
          <div dir="auto" className="flex flex-wrap items-center gap-2">
            {date ? <span className={joinClassNames(badge, "border")}>{date}</span> : null}
            <h3 className="min-w-0 font-semibold [overflow-wrap:anywhere]">
              {event.title}
            </h3>
            <span className={joinClassNames(badge, "bg-secondary text-secondary-foreground")}>{event.mode}</span>
          </div>
          {description ? (
            <p dir="auto" className="text-sm whitespace-pre-line text-muted-foreground [overflow-wrap:anywhere]">
              {description}
            </p>
          ) : null}
          {character || chapter ? (
            <div className="flex flex-wrap items-center gap-3 text-xs">
              {character ? (
                <span className="inline-flex min-w-0 items-center gap-1">
                  <Users className="h-3.5 w-3.5 text-muted-foreground" aria-hidden="true" />
                  <span dir="auto" className={joinClassNames(badge, "bg-muted")} data-testid="event-character">
                    {character}
                  </span>
                </span>
              ) : null}
              {chapter ? (
                <span className="inline-flex min-w-0 items-center gap-1">
                  <MapPin className="h-3.5 w-3.5 text-muted-foreground" aria-hidden="true" />
                  <span dir="auto" className={joinClassNames(badge, "bg-muted")} data-testid="event-chapter">
                    {chapter}
                  </span>
                </span>
              ) : null}
            </div>
          ) : null}
        </div>
        <div className="flex shrink-0 items-start gap-1">
          <Button variant="ghost" size="icon" aria-label={`Edit ${event.title}`} onClick={() => onEdit(event)}>
            <Pencil className="h-4 w-4" aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon" aria-label={`Delete ${event.title}`} onClick={() => onDelete(event)}>
            <Trash2 className="h-4 w-4 text-destructive" aria-hidden="true" />
          </Button>
        </div>
      </div>
    </li>
  );
}
