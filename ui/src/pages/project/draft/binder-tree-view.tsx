// The binder's rows with drag and drop: one sortable group per parent, so a row is only ever
// dropped among its own siblings (moving to another parent is "Move to section").
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { memo, useMemo, type ReactNode } from "react";
import type { Chapter, FlatBinderEntry } from "../../../lib/binder-tree";
import { BinderRow } from "./binder-row";
import type { DraftActions } from "./draft-provider";

const ROOT = "";

export interface SiblingGroup {
  entries: FlatBinderEntry[];
  /** The group's ids, one array per node list: a new array would redraw every sortable row. */
  ids: string[];
}

/** The flat rows split into sibling groups by the row they sit under. */
export function siblingGroups(flat: readonly FlatBinderEntry[]): Map<string, SiblingGroup> {
  const groups = new Map<string, SiblingGroup>();
  const path: string[] = [];
  for (const entry of flat) {
    path.length = entry.depth;
    const group = entry.depth === 0 ? ROOT : (path[entry.depth - 1] ?? ROOT);
    const list = groups.get(group);
    if (list) {
      list.entries.push(entry);
      list.ids.push(entry.node.id);
    } else {
      groups.set(group, { entries: [entry], ids: [entry.node.id] });
    }
    path.push(entry.node.id);
  }
  return groups;
}

// Only rows of the dragged row's own group are drop targets.
const sameGroupOnly: CollisionDetection = (args) =>
  closestCenter({
    ...args,
    droppableContainers: args.droppableContainers.filter(
      (container) => container.data.current?.group === args.active.data.current?.group,
    ),
  });

interface BinderTreeViewProps {
  flat: FlatBinderEntry[];
  selectedId: string | null;
  renamingId: string | null;
  actions: DraftActions;
  onContextMenu: (node: Chapter, x: number, y: number) => void;
}

function BinderTreeViewImpl({ flat, selectedId, renamingId, actions, onContextMenu }: BinderTreeViewProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const groups = useMemo(() => siblingGroups(flat), [flat]);

  const onDragEnd = (event: DragEndEvent) => {
    if (!event.over || event.over.id === event.active.id) return;
    void actions.handleBinderDragEnd(String(event.active.id), String(event.over.id));
  };

  const renderGroup = (group: string): ReactNode => {
    const found = groups.get(group);
    if (!found) return null;
    return (
      <SortableContext key={`group-${group}`} id={`group-${group}`} items={found.ids} strategy={verticalListSortingStrategy}>
        {found.entries.map((entry) => (
          <BinderBranch key={entry.node.id}>
            <BinderRow
              node={entry.node}
              depth={entry.depth}
              hasChildren={entry.hasChildren}
              group={group}
              selected={entry.node.id === selectedId}
              renaming={entry.node.id === renamingId}
              actions={actions}
              onContextMenu={onContextMenu}
            />
            {groups.has(entry.node.id) ? renderGroup(entry.node.id) : null}
          </BinderBranch>
        ))}
      </SortableContext>
    );
  };

  return (
    <DndContext sensors={sensors} collisionDetection={sameGroupOnly} onDragEnd={onDragEnd}>
      <ul aria-label="Binder" className="flex flex-col gap-px">
        {renderGroup(ROOT)}
      </ul>
    </DndContext>
  );
}

/** A row and the rows under it, kept flat in the list for assistive technology. */
function BinderBranch({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export const BinderTreeView = memo(BinderTreeViewImpl);
