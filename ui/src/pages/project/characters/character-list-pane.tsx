// The cast list: search, the sort button, group sections and the cards, which can be dragged (by
// pointer or keyboard) into a custom order within their group.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ArrowUpDown, Folder, GripVertical, Search, X } from "lucide-react";
import type { PointerEventHandler } from "react";
import { SeriesBadge } from "../../../components/series-badge";
import { Button } from "../../../components/ui/button";
import { Input } from "../../../components/ui/input";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { Character } from "../../../core/records/characters";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import {
  canDrag,
  reorderAfterDrop,
  sectionHeading,
  SORT_MODES,
  type CharacterSection,
  type SortMode,
} from "./character-list";
import { listName, listSubtitle } from "./character-list";

// One column exactly as wide as the pane: a grid's own column would otherwise grow to the widest
// word inside it.
const LIST_GRID = "grid grid-cols-[minmax(0,1fr)]";

interface CardProps {
  character: Character;
  selected: boolean;
  draggable: boolean;
  onSelect: (character: Character) => void;
}

function CharacterCard({ character, selected, draggable, onSelect }: CardProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: character.id,
    disabled: !draggable,
  });
  const name = listName(character.payload);
  const subtitle = listSubtitle(character.payload);
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      data-testid="character-card"
      data-character-id={character.id}
      // A pointer drag may start anywhere on the card (after 5 pixels); the keyboard uses the grip.
      onPointerDown={draggable ? (listeners?.onPointerDown as PointerEventHandler | undefined) : undefined}
      onClick={() => onSelect(character)}
      className={joinClassNames(
        "group flex cursor-pointer items-start gap-1 rounded-lg border bg-card p-2 text-card-foreground shadow-xs transition-colors hover:border-primary/40",
        selected ? "border-primary bg-primary-soft ring-1 ring-primary/40" : "",
        isDragging ? "relative z-10 opacity-80 shadow-md" : "",
      )}
    >
      {draggable ? (
        <button
          type="button"
          {...attributes}
          {...listeners}
          aria-label={`Drag to reorder ${name}`}
          onClick={(event) => event.stopPropagation()}
          className={joinClassNames("mt-0.5 cursor-grab rounded-sm p-0.5 text-muted-foreground hover:text-foreground", focusRingClass)}
        >
          <GripVertical className="h-4 w-4" aria-hidden="true" />
        </button>
      ) : null}
      <button
        type="button"
        aria-pressed={selected}
        onClick={(event) => {
          event.stopPropagation();
          onSelect(character);
        }}
        className={joinClassNames("min-w-0 flex-1 rounded-sm px-1 text-left", focusRingClass)}
      >
        {/* A long unbroken word (an address, a name in a script without spaces) breaks inside the
            card rather than widening the list past its column. */}
        <span dir="auto" className="line-clamp-2 text-sm font-medium [overflow-wrap:anywhere]">
          {name}
        </span>
        {subtitle ? (
          <span dir="auto" className="line-clamp-2 text-xs text-muted-foreground [overflow-wrap:anywhere]">
            {subtitle}
          </span>
        ) : null}
      </button>
      <SeriesBadge seriesId={character.seriesId} compact className="mt-0.5" />
    </li>
  );
}

export interface CharacterListPaneProps {
  total: number;
  header: string;
  loading: boolean;
  sections: CharacterSection[];
  search: string;
  onSearch: (text: string) => void;
  sortMode: SortMode;
  onSortMode: (mode: SortMode) => void;
  selectedId: string | null;
  onSelect: (character: Character) => void;
  onReorder: (orderedIds: string[]) => void;
}

export function CharacterListPane(props: CharacterListPaneProps) {
  const { total, header, loading, sections, search, onSearch, sortMode, onSortMode, selectedId, onSelect, onReorder } = props;
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const draggable = canDrag(sortMode, search);
  const sort = SORT_MODES[sortMode];
  const visibleCount = sections.reduce((n, s) => n + s.characters.length, 0);

  const onDragEnd = (event: DragEndEvent) => {
    const order = reorderAfterDrop(sections, String(event.active.id), event.over ? String(event.over.id) : null);
    if (order) onReorder(order);
  };

  let body;
  if (loading) {
    body = (
      <div className={joinClassNames(LIST_GRID, "gap-2")} aria-hidden="true">
        {[0, 1, 2].map((i) => (
          <div key={i} className="h-14 animate-pulse rounded-lg bg-muted" />
        ))}
      </div>
    );
  } else if (total === 0) {
    body = <p className="py-8 text-center text-sm text-muted-foreground">No characters yet</p>;
  } else if (visibleCount === 0) {
    body = <p className="py-8 text-center text-sm text-muted-foreground [overflow-wrap:anywhere]">{`No characters match “${search.trim()}”`}</p>;
  } else {
    body = (
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        {sections.map((section) => {
          const heading = sectionHeading(section, sections.length);
          return (
            <section key={section.group ?? "\u0000ungrouped"} className={joinClassNames(LIST_GRID, "gap-1.5")} aria-label={heading ?? undefined}>
              {heading ? (
                <h3 className="mt-2 flex items-center gap-1.5 text-xs font-semibold text-muted-foreground">
                  {section.group !== null ? <Folder className="h-3.5 w-3.5" aria-hidden="true" /> : null}
                  <span className="truncate">{heading}</span>
                </h3>
              ) : null}
              <SortableContext items={section.characters.map((c) => c.id)} strategy={verticalListSortingStrategy}>
                <ul className={joinClassNames(LIST_GRID, "gap-1.5")}>
                  {section.characters.map((character) => (
                    <CharacterCard
                      key={character.id}
                      character={character}
                      selected={character.id === selectedId}
                      draggable={draggable}
                      onSelect={onSelect}
                    />
                  ))}
                </ul>
              </SortableContext>
            </section>
          );
        })}
      </DndContext>
    );
  }

  return (
    <div className="flex min-h-0 flex-col gap-3">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-base font-semibold" data-testid="characters-header">
          {header}
        </h2>
        <TooltipProvider delayDuration={300}>
          <Tooltip content={sort.tooltip} side="bottom">
            <Button variant="outline" size="sm" onClick={() => onSortMode(sort.next)}>
              <ArrowUpDown className="h-3.5 w-3.5" aria-hidden="true" />
              {sort.label}
            </Button>
          </Tooltip>
        </TooltipProvider>
      </div>
      <div className="relative">
        <Search className="pointer-events-none absolute top-1/2 left-2.5 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
        <Input
          type="search"
          aria-label="Search characters"
          placeholder="Search characters..."
          value={search}
          onChange={(event) => onSearch(event.target.value)}
          className="pr-8 pl-8 [&::-webkit-search-cancel-button]:hidden"
        />
        {search !== "" ? (
          <button
            type="button"
            title="Clear search"
            aria-label="Clear search"
            onClick={() => onSearch("")}
            className={joinClassNames("absolute top-1/2 right-2 -translate-y-1/2 rounded-sm text-muted-foreground hover:text-foreground", focusRingClass)}
          >
            <X className="h-4 w-4" aria-hidden="true" />
          </button>
        ) : null}
      </div>
      <div className={joinClassNames(LIST_GRID, "gap-1.5")} data-testid="character-list">
        {body}
      </div>
    </div>
  );
}
