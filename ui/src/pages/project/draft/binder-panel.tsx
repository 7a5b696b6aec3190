// The binder column: its header with the counts and the add menu, the tree, and the notes panel.
// It takes only what it shows and one stable actions object, so typing never redraws it.
import { ListTree, Plus } from "lucide-react";
import { memo, useCallback, useRef, useState } from "react";
import { Button } from "../../../components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "../../../components/ui/dropdown-menu";
import type { SceneNote } from "../../../core/records/chapters";
import { isTextNode, type Chapter, type FlatBinderEntry } from "../../../lib/binder-tree";
import { joinClassNames } from "../../../lib/join-class-names";
import { totalWordCount } from "../../../lib/word-count";
import { BinderContextMenu, type ContextMenuAt } from "./binder-context-menu";
import { BinderTreeView } from "./binder-tree-view";
import type { DraftActions } from "./draft-provider";
import { NotesPanel } from "./notes-panel";
import { OutlineScenePicker } from "./outline-scene-picker";

export interface BinderPanelProps {
  nodes: Chapter[];
  loaded: boolean;
  flat: FlatBinderEntry[];
  selectedId: string | null;
  renamingId: string | null;
  notes: SceneNote[];
  /** The project's outline as the tab holds it. */
  outline: unknown;
  /** The outline has at least one act. */
  outlineHasActs: boolean;
  /** The title of the outline scene being added, while one is. */
  addingSceneTitle: string | null;
  actions: DraftActions;
}

function BinderPanelView({ nodes, loaded, flat, selectedId, renamingId, notes, outline, outlineHasActs, addingSceneTitle, actions }: BinderPanelProps) {
  const [menu, setMenu] = useState<ContextMenuAt | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const openMenu = useCallback((node: Chapter, x: number, y: number) => setMenu({ nodeId: node.id, x, y }), []);
  const scroller = useRef<HTMLDivElement>(null);
  const scrollElement = useCallback(() => scroller.current, []);
  const showTree = loaded && nodes.length > 0;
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
        <Button
          variant={pickerOpen ? "outline" : "ghost"}
          size="icon"
          className="h-8 w-8"
          aria-label="Add scenes from your outline"
          title="Add scenes from your outline"
          aria-pressed={pickerOpen}
          onClick={() => setPickerOpen((open) => !open)}
        >
          <ListTree className="h-4 w-4" aria-hidden="true" />
        </Button>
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
            {outlineHasActs ? (
              <>
                <DropdownMenuSeparator />
                <DropdownMenuItem onSelect={() => void actions.handleScaffoldFromOutline()}>From Outline</DropdownMenuItem>
              </>
            ) : null}
          </DropdownMenuContent>
        </DropdownMenu>
      </header>
      {pickerOpen ? (
        <OutlineScenePicker
          outline={outline}
          nodes={nodes}
          addingTitle={addingSceneTitle}
          onAdd={(act, scene) => void actions.handleAddSceneFromOutline(act, scene)}
          onClose={() => setPickerOpen(false)}
        />
      ) : null}
      <div ref={scroller} className={joinClassNames("min-h-0 flex-1 overflow-y-auto [contain:strict]", showTree ? "px-1.5" : "p-1.5")}>
        {!loaded ? (
          <div aria-label="Loading binder" className="flex flex-col gap-1.5 p-1">
            {[0, 1, 2].map((i) => (
              <div key={i} className="h-6 animate-pulse rounded bg-muted" />
            ))}
          </div>
        ) : nodes.length === 0 ? (
          <div className="flex flex-col items-center gap-2 px-3 py-8 text-center">
            <p className="text-sm font-medium">No chapters yet</p>
            {outlineHasActs ? (
              <>
                <p className="text-xs text-muted-foreground">Pull in scenes from your outline, or add a chapter manually below.</p>
                <Button size="sm" onClick={() => void actions.handleScaffoldFromOutline()}>
                  Import from outline
                </Button>
              </>
            ) : (
              <>
                <p className="text-xs text-muted-foreground">Generate an outline first, or jump straight in with a manual chapter.</p>
                <Button size="sm" onClick={() => actions.openCreate("CHAPTER")}>
                  Add your first chapter
                </Button>
              </>
            )}
          </div>
        ) : (
          <BinderTreeView
            flat={flat}
            selectedId={selectedId}
            renamingId={renamingId}
            actions={actions}
            onContextMenu={openMenu}
            scrollElement={scrollElement}
          />
        )}
      </div>
      <NotesPanel notes={notes} selectedId={selectedId} actions={actions} />
      <BinderContextMenu at={menu} nodes={nodes} actions={actions} onClose={() => setMenu(null)} />
    </aside>
  );
}

export const BinderPanel = memo(BinderPanelView);
