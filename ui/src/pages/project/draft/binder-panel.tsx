// The binder column: its header with the counts and the add menu, the tree, and the notes panel.
// It takes only what it shows and one stable actions object, so typing never redraws it.
import { Plus } from "lucide-react";
import { memo, useCallback, useState } from "react";
import { Button } from "../../../components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "../../../components/ui/dropdown-menu";
import type { SceneNote } from "../../../core/records/chapters";
import { isTextNode, type Chapter, type FlatBinderEntry } from "../../../lib/binder-tree";
import { totalWordCount } from "../../../lib/word-count";
import { BinderContextMenu, type ContextMenuAt } from "./binder-context-menu";
import { BinderTreeView } from "./binder-tree-view";
import type { DraftActions } from "./draft-provider";
import { NotesPanel } from "./notes-panel";

export interface BinderPanelProps {
  nodes: Chapter[];
  loaded: boolean;
  flat: FlatBinderEntry[];
  selectedId: string | null;
  renamingId: string | null;
  notes: SceneNote[];
  actions: DraftActions;
}

function BinderPanelView({ nodes, loaded, flat, selectedId, renamingId, notes, actions }: BinderPanelProps) {
  const [menu, setMenu] = useState<ContextMenuAt | null>(null);
  const openMenu = useCallback((node: Chapter, x: number, y: number) => setMenu({ nodeId: node.id, x, y }), []);
  const items = nodes.filter((n) => isTextNode(n.nodeType)).length;

  return (
    <aside aria-label="Binder panel" className="flex w-64 shrink-0 flex-col border-r bg-card/40">
      <header className="flex items-center gap-2 border-b px-3 py-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold">Binder</h2>
          {nodes.length > 0 ? (
            <p className="truncate text-xs text-muted-foreground">
              {items.toLocaleString()} items · {totalWordCount(nodes).toLocaleString()} words
            </p>
          ) : null}
        </div>
        {/* The outline's scene picker toggle joins here, before the add menu. */}
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Add to binder" title="Add to binder">
              <Plus className="h-4 w-4" aria-hidden="true" />
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            {(["CHAPTER", "SCENE", "PART", "FOLDER"] as const).map((type) => (
              <DropdownMenuItem key={type} onSelect={() => actions.openCreate(type)}>
                {type.charAt(0) + type.slice(1).toLowerCase()}
              </DropdownMenuItem>
            ))}
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={() => void actions.handleQuickCreate("Prologue")}>Prologue</DropdownMenuItem>
            <DropdownMenuItem onSelect={() => void actions.handleQuickCreate("Epilogue")}>Epilogue</DropdownMenuItem>
            {/* "From Outline" (a separator and the entry) joins here when the outline has acts. */}
          </DropdownMenuContent>
        </DropdownMenu>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-1.5 [contain:strict]">
        {!loaded ? (
          <div aria-label="Loading binder" className="flex flex-col gap-1.5 p-1">
            {[0, 1, 2].map((i) => (
              <div key={i} className="h-6 animate-pulse rounded bg-muted" />
            ))}
          </div>
        ) : nodes.length === 0 ? (
          <div className="flex flex-col items-center gap-2 px-3 py-8 text-center">
            <p className="text-sm font-medium">No chapters yet</p>
            <p className="text-xs text-muted-foreground">Generate an outline first, or jump straight in with a manual chapter.</p>
            <Button size="sm" onClick={() => actions.openCreate("CHAPTER")}>
              Add your first chapter
            </Button>
          </div>
        ) : (
          <BinderTreeView flat={flat} selectedId={selectedId} renamingId={renamingId} actions={actions} onContextMenu={openMenu} />
        )}
      </div>
      <NotesPanel notes={notes} selectedId={selectedId} actions={actions} />
      <BinderContextMenu at={menu} nodes={nodes} actions={actions} onClose={() => setMenu(null)} />
    </aside>
  );
}

export const BinderPanel = memo(BinderPanelView);
