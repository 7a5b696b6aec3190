// The binder's rows with drag and drop: one sortable group per parent, so a row is only ever
// dropped among its own siblings (moving to another parent is "Move to section").
//
// Only the rows in and near the view are drawn (a book of thousands of nodes opens as fast as a
// short one). Rows that must outlive scrolling stay drawn wherever they are: the row being dragged,
// the row holding the keyboard focus and the row being renamed.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import type { Chapter, FlatBinderEntry } from "../../../lib/binder-tree";
import { BinderRow } from "./binder-row";
import type { DraftActions } from "./draft-provider";

const ROOT = "";
/** A row's height before it is measured (h-8), the gap between rows, and the rows drawn beyond the view. */
const ROW_ESTIMATE = 32;
const ROW_GAP = 1;
const OVERSCAN = 10;
/** The space above the first row and below the last. */
const LIST_PADDING = 6;

export interface SiblingGroup {
  entries: FlatBinderEntry[];
  /** The group's ids, one array per node list: a new array would redraw every sortable row. */
  ids: string[];
}

export interface BinderLayout {
  /** The rows of each parent ("" for the top level), in order. */
  groups: Map<string, SiblingGroup>;
  /** The group of each flat row, by its index. */
  groupOf: string[];
  /** The index of each node's row. */
  indexOf: Map<string, number>;
}

/** The flat rows split into sibling groups by the row they sit under. */
export function binderLayout(flat: readonly FlatBinderEntry[]): BinderLayout {
  const groups = new Map<string, SiblingGroup>();
  const groupOf: string[] = [];
  const indexOf = new Map<string, number>();
  const path: string[] = [];
  flat.forEach((entry, index) => {
    path.length = entry.depth;
    const group = entry.depth === 0 ? ROOT : (path[entry.depth - 1] ?? ROOT);
    const list = groups.get(group);
    if (list) {
      list.entries.push(entry);
      list.ids.push(entry.node.id);
    } else {
      groups.set(group, { entries: [entry], ids: [entry.node.id] });
    }
    groupOf.push(group);
    indexOf.set(entry.node.id, index);
    path.push(entry.node.id);
  });
  return { groups, groupOf, indexOf };
}

/** The rows to draw: the visible range with its margin, and the pinned rows wherever they are. */
export function rowsToDraw(range: Range, pinned: readonly number[]): number[] {
  const rows = defaultRangeExtractor(range);
  const extra = pinned.filter((index) => index >= 0 && index < range.count && (index < rows[0] || index > rows[rows.length - 1]));
  if (rows.length === 0) return [...new Set(extra)].sort((a, b) => a - b);
  return extra.length === 0 ? rows : [...new Set([...rows, ...extra])].sort((a, b) => a - b);
}

// Only rows of the dragged row's own group are drop targets.
const sameGroupOnly: CollisionDetection = (args) =>
  closestCenter({
    ...args,
    droppableContainers: args.droppableContainers.filter(
      (container) => container.data.current?.group === args.active.data.current?.group,
    ),
  });

/** The node id of the row an element sits in. */
const rowIdOf = (element: EventTarget | null): string | null =>
  element instanceof Element ? (element.closest("[data-row-id]")?.getAttribute("data-row-id") ?? null) : null;

interface BinderTreeViewProps {
  flat: FlatBinderEntry[];
  selectedId: string | null;
  renamingId: string | null;
  actions: DraftActions;
  onContextMenu: (node: Chapter, x: number, y: number) => void;
  /** The element that scrolls the rows. */
  scrollElement: () => HTMLElement | null;
}

/**
 * The open node's id as the rows read it: each row follows only whether it is the open one, so a
 * chapter switch redraws the two rows concerned, not the list with its drag and drop contexts
 * (which would draw every row again).
 */
export interface SelectionStore {
  get: () => string | null;
  subscribe: (listener: () => void) => () => void;
}

function selectionStore(initial: string | null): SelectionStore & { set: (id: string | null) => void } {
  let current = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set: (id) => {
      if (id === current) return;
      current = id;
      for (const listener of [...listeners]) listener();
    },
  };
}

function BinderTreeViewImpl({ selectedId, ...props }: BinderTreeViewProps) {
  const [selection] = useState(() => selectionStore(selectedId));
  // Before the paint, so the highlight moves in the frame that shows the new text.
  useLayoutEffect(() => selection.set(selectedId), [selection, selectedId]);
  return <BinderList {...props} selection={selection} />;
}

type BinderListProps = Omit<BinderTreeViewProps, "selectedId"> & { selection: SelectionStore };

function BinderListImpl({ flat, selection, renamingId, actions, onContextMenu, scrollElement }: BinderListProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const layout = useMemo(() => binderLayout(flat), [flat]);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [focusedId, setFocusedId] = useState<string | null>(null);

  const pinned = useMemo(
    () => [draggingId, focusedId, renamingId].flatMap((id) => (id === null ? [] : [layout.indexOf.get(id) ?? -1])),
    [draggingId, focusedId, renamingId, layout],
  );
  const rangeExtractor = useCallback((range: Range) => rowsToDraw(range, pinned), [pinned]);
  const virtualizer = useVirtualizer({
    count: flat.length,
    getScrollElement: scrollElement,
    estimateSize: () => ROW_ESTIMATE,
    getItemKey: (index) => flat[index]?.node.id ?? index,
    gap: ROW_GAP,
    paddingStart: LIST_PADDING,
    paddingEnd: LIST_PADDING,
    overscan: OVERSCAN,
    rangeExtractor,
  });

  // The open node is brought into view when it changes (a new node, a split, a node picked elsewhere);
  // a click on a row in view moves nothing.
  const shownSelection = useRef<string | null>(null);
  useEffect(() => {
    const show = () => {
      const selectedId = selection.get();
      const selectedIndex = selectedId === null ? -1 : (layout.indexOf.get(selectedId) ?? -1);
      if (selectedId === shownSelection.current || selectedIndex < 0) return;
      shownSelection.current = selectedId;
      virtualizer.scrollToIndex(selectedIndex, { align: "auto" });
    };
    show();
    return selection.subscribe(show);
  }, [selection, layout, virtualizer]);

  // Arrow keys, Home and End move the focus between the rows' titles, drawing the row first.
  const pendingFocus = useRef<string | null>(null);
  const focusRow = (id: string) => {
    const title = document.querySelector<HTMLElement>(`[data-row-id="${CSS.escape(id)}"] [data-row-title]`);
    if (title) {
      title.focus();
      pendingFocus.current = null;
    } else {
      pendingFocus.current = id;
    }
  };
  useEffect(() => {
    if (pendingFocus.current) focusRow(pendingFocus.current);
  });
  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (!(event.target instanceof HTMLElement) || !event.target.hasAttribute("data-row-title")) return;
    const at = layout.indexOf.get(rowIdOf(event.target) ?? "");
    if (at === undefined) return;
    const next =
      event.key === "ArrowDown" ? at + 1 : event.key === "ArrowUp" ? at - 1 : event.key === "Home" ? 0 : event.key === "End" ? flat.length - 1 : -1;
    if (next < 0 || next >= flat.length || next === at) return;
    event.preventDefault();
    const id = flat[next].node.id;
    virtualizer.scrollToIndex(next, { align: "auto" });
    setFocusedId(id);
    focusRow(id);
  };
  const onFocus = (event: FocusEvent<HTMLUListElement>) => setFocusedId(rowIdOf(event.target));
  const onBlur = (event: FocusEvent<HTMLUListElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedId(null);
  };

  const onDragStart = (event: DragStartEvent) => setDraggingId(String(event.active.id));
  const onDragEnd = (event: DragEndEvent) => {
    setDraggingId(null);
    if (!event.over || event.over.id === event.active.id) return;
    void actions.handleBinderDragEnd(String(event.active.id), String(event.over.id));
  };

  return (
    <DndContext sensors={sensors} collisionDetection={sameGroupOnly} onDragStart={onDragStart} onDragEnd={onDragEnd} onDragCancel={() => setDraggingId(null)}>
      <ul
        aria-label="Binder"
        className="relative"
        style={{ height: virtualizer.getTotalSize() }}
        onKeyDown={onKeyDown}
        onFocus={onFocus}
        onBlur={onBlur}
      >
        {virtualizer.getVirtualItems().map((item) => {
          const entry = flat[item.index];
          if (!entry) return null;
          const group = layout.groupOf[item.index];
          return (
            <SortableContext key={item.key} id={`group-${group}`} items={layout.groups.get(group)?.ids ?? []} strategy={verticalListSortingStrategy}>
              <BinderRow
                node={entry.node}
                depth={entry.depth}
                hasChildren={entry.hasChildren}
                group={group}
                index={item.index}
                top={item.start}
                count={flat.length}
                measure={virtualizer.measureElement}
                selection={selection}
                renaming={entry.node.id === renamingId}
                actions={actions}
                onContextMenu={onContextMenu}
              />
            </SortableContext>
          );
        })}
      </ul>
    </DndContext>
  );
}

const BinderList = memo(BinderListImpl);

export const BinderTreeView = memo(BinderTreeViewImpl);
