// One row of the binder: drag handle, fold button, icon and title (or the rename field), delete.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, ChevronRight, GripVertical, Trash2 } from "lucide-react";
import { memo, useCallback, useEffect, useRef, useSyncExternalStore, type MouseEvent } from "react";
import { focusRingClass } from "../../../lib/a11y";
import type { Chapter } from "../../../lib/binder-tree";
import { joinClassNames } from "../../../lib/join-class-names";
import type { SelectionStore } from "./binder-tree-view";
import type { DraftActions } from "./draft-provider";
import { NodeIcon } from "./node-icon";

export interface BinderRowProps {
  node: Chapter;
  depth: number;
  hasChildren: boolean;
  /** The sibling group the row may be dropped within. */
  group: string;
  /** The row's place in the flat list, its offset from the list's top and the number of rows. */
  index: number;
  top: number;
  count: number;
  /** Tells the list the row's drawn height. */
  measure: (element: HTMLLIElement | null) => void;
  /** The open node's id: the row follows whether it is the open one. */
  selection: SelectionStore;
  renaming: boolean;
  actions: DraftActions;
  onContextMenu: (node: Chapter, x: number, y: number) => void;
}

function RenameField({ node, actions }: { node: Chapter; actions: DraftActions }) {
  const field = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const commit = () => {
    if (done.current) return;
    done.current = true;
    void actions.handleRename(node.id, field.current?.value ?? "");
  };
  return (
    <input
      ref={field}
      defaultValue={node.title}
      dir="auto"
      aria-label={`Rename ${node.title || "Untitled"}`}
      className="h-6 min-w-0 flex-1 rounded border border-input bg-background px-1 text-sm"
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          commit();
        } else if (event.key === "Escape") {
          event.preventDefault();
          done.current = true;
          actions.cancelRename();
        }
      }}
    />
  );
}

function BinderRowView({ node, depth, hasChildren, group, index, top, count, measure, selection, renaming, actions, onContextMenu }: BinderRowProps) {
  const selected = useSyncExternalStore(selection.subscribe, () => selection.get() === node.id);
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: node.id,
    data: { group },
  });
  const setRef = useCallback(
    (element: HTMLLIElement | null) => {
      setNodeRef(element);
      measure(element);
    },
    [setNodeRef, measure],
  );
  const title = node.title || "Untitled";
  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    onContextMenu(node, event.clientX, event.clientY);
  };
  return (
    <li
      ref={setRef}
      data-index={index}
      data-row-id={node.id}
      aria-posinset={index + 1}
      aria-setsize={count}
      style={{
        top,
        transform: CSS.Translate.toString(transform),
        transition,
        paddingLeft: depth * 16 + 8,
      }}
      className={joinClassNames(
        "group absolute inset-x-0 flex h-8 items-center gap-1 rounded-md pr-1 text-sm",
        selected ? "bg-primary/15 font-medium text-foreground" : "hover:bg-muted",
        isDragging ? "relative z-10 opacity-70" : "",
      )}
      onContextMenu={openMenu}
    >
      <button
        type="button"
        ref={setActivatorNodeRef}
        aria-label={`Reorder ${title}`}
        className={joinClassNames("cursor-grab rounded p-0.5 text-muted-foreground opacity-40 hover:opacity-100", focusRingClass)}
        {...attributes}
        {...listeners}
      >
        <GripVertical className="h-3.5 w-3.5" aria-hidden="true" />
      </button>
      {hasChildren ? (
        <button
          type="button"
          aria-label={`${node.collapsed ? "Expand" : "Collapse"} ${title}`}
          aria-expanded={!node.collapsed}
          className={joinClassNames("rounded p-0.5 text-muted-foreground hover:text-foreground", focusRingClass)}
          onClick={() => void actions.handleToggleCollapse(node)}
        >
          {node.collapsed ? <ChevronRight className="h-3.5 w-3.5" aria-hidden="true" /> : <ChevronDown className="h-3.5 w-3.5" aria-hidden="true" />}
        </button>
      ) : (
        <span className="w-[18px] shrink-0" aria-hidden="true" />
      )}
      {renaming ? (
        <div className="flex min-w-0 flex-1 items-center gap-1.5">
          <NodeIcon nodeType={node.nodeType} />
          <RenameField node={node} actions={actions} />
        </div>
      ) : (
        <button
          type="button"
          data-row-title=""
          aria-current={selected ? "true" : undefined}
          className={joinClassNames("flex min-w-0 flex-1 items-center gap-1.5 rounded px-1 py-0.5 text-left", focusRingClass)}
          onClick={() => actions.selectChapter(node.id)}
          onDoubleClick={() => actions.startRename(node.id)}
        >
          <NodeIcon nodeType={node.nodeType} />
          <span dir="auto" className={joinClassNames("truncate", node.title ? "" : "italic text-muted-foreground")}>
            {title}
          </span>
        </button>
      )}
      <button
        type="button"
        aria-label={`Delete ${title}`}
        className={joinClassNames(
          "rounded p-1 text-muted-foreground opacity-0 group-hover:opacity-100 hover:text-destructive focus-visible:opacity-100",
          focusRingClass,
        )}
        onClick={() => void actions.handleDelete(node)}
      >
        <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
      </button>
    </li>
  );
}

export const BinderRow = memo(BinderRowView);
