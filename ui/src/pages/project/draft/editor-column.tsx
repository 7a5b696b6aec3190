// The middle column: nothing open, a container's summary, or the open chapter's toolbar, editor,
// hints and footer.
import { History, Maximize2, PanelRight, Scissors, Camera } from "lucide-react";
import { memo, useDeferredValue, useMemo, type RefObject } from "react";
import { Button } from "../../../components/ui/button";
import { Tooltip } from "../../../components/ui/tooltip";
import { descendantCount, isTextNode, subtreeWordCount, type Chapter } from "../../../lib/binder-tree";
import { modifierLabel } from "../../../lib/modifier-label";
import { countWords, totalWordCount } from "../../../lib/word-count";
import { AiToolbar, SelectionBar, StuckMenu } from "./ai-toolbar";
import { DraftEditor } from "./draft-editor";
import { SurgeryPanel } from "./surgery-panel";
import { useDraft, type DraftActions } from "./draft-provider";
import type { SaveStatus } from "./draft-saver";
import { GutterHints } from "./gutter-hints";
import { NodeIcon } from "./node-icon";
import { OutlineStrip } from "./outline-strip";

/** How long a selection outlives the editor's focus. */
const SELECTION_BLUR_MS = 200;

/** The status as the toolbar and footer read it. */
export function statusText(status: SaveStatus): string {
  if (status === "saving") return "Saving...";
  if (status === "saved") return "Saved";
  if (status === "error") return "Not saved";
  return "";
}

function SaveStatusText({ status, live = false }: { status: SaveStatus; live?: boolean }) {
  const text = statusText(status);
  return (
    <span role={live ? "status" : undefined} data-testid={live ? "save-status" : undefined} className={status === "error" ? "font-medium text-destructive" : "text-muted-foreground"}>
      {text}
    </span>
  );
}

function ContainerView({ node, nodes }: { node: Chapter; nodes: Chapter[] }) {
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-2 p-8 text-center">
      <NodeIcon nodeType={node.nodeType} className="h-10 w-10" />
      <h2 className="text-xl font-semibold [overflow-wrap:anywhere]">{node.title || "Untitled"}</h2>
      <p className="text-sm text-muted-foreground">
        {descendantCount(node.id, nodes).toLocaleString()} items · {subtreeWordCount(node.id, nodes).toLocaleString()} words
      </p>
      <p className="max-w-sm text-sm text-muted-foreground">
        {node.nodeType === "FOLDER"
          ? "Folders organize your manuscript. Add chapters, parts, or scenes inside."
          : "Parts group chapters together. Add chapters inside this part."}
      </p>
    </div>
  );
}

interface ChapterToolsProps {
  blank: boolean;
  /** A write of the tab's own or an AI action holds the open node. */
  locked: boolean;
  inspectorOpen: boolean;
  actions: DraftActions;
  editorRef: RefObject<HTMLTextAreaElement | null>;
}

/**
 * The open chapter's buttons with their tooltips, drawn again only when what they show changes:
 * a switch between chapters does not draw them again.
 */
const ChapterTools = memo(function ChapterTools({ blank, locked, inspectorOpen, actions, editorRef }: ChapterToolsProps) {
  return (
    <>
      <Button variant="ghost" size="sm" disabled={blank} onClick={() => void actions.handleCreateSnapshot()}>
        <Camera className="h-3.5 w-3.5" aria-hidden="true" />
        Snapshot
      </Button>
      <Button variant="ghost" size="sm" onClick={() => void actions.handleOpenSnapshots()}>
        <History className="h-3.5 w-3.5" aria-hidden="true" />
        History
      </Button>
      <Tooltip content="Split chapter at cursor position" side="bottom">
        <Button
          variant="ghost"
          size="sm"
          disabled={blank || locked}
          onClick={() => void actions.handleSplitAtCursor(editorRef.current ? editorRef.current.selectionStart : null)}
        >
          <Scissors className="h-3.5 w-3.5" aria-hidden="true" />
          Split
        </Button>
      </Tooltip>
      <Tooltip content={`Distraction-free writing (${modifierLabel}+Shift+F)`} side="bottom">
        <Button variant="ghost" size="sm" onClick={() => actions.setFocusMode(true)}>
          <Maximize2 className="h-3.5 w-3.5" aria-hidden="true" />
          Focus
        </Button>
      </Tooltip>
      <Tooltip content="Toggle inspector panel" side="bottom">
        <Button variant={inspectorOpen ? "outline" : "ghost"} size="sm" aria-label="Inspector" aria-pressed={inspectorOpen} onClick={actions.toggleInspector}>
          <PanelRight className="h-3.5 w-3.5" aria-hidden="true" />
        </Button>
      </Tooltip>
    </>
  );
});

/** The AI tools' row, drawn again with its own state (and the blank text), not with every switch. */
const AiTools = memo(function AiTools({ blank }: { blank: boolean }) {
  return (
    <div role="toolbar" aria-label="AI tools" className="flex flex-wrap items-center gap-1 border-b px-4 py-1.5 text-sm">
      <AiToolbar blank={blank} />
      <span className="ml-auto" />
      <StuckMenu />
    </div>
  );
});

export function EditorColumn() {
  const { selectedNode, nodes, text, saveStatus, busy, aiLocked, selection, typewriterMode, inspectorOpen, matchedScene, mainEditor: editorRef, actions } = useDraft();
  // Counts follow the text at a lower priority than the typing itself.
  const countedText = useDeferredValue(text);
  const words = useMemo(() => countWords(countedText), [countedText]);

  if (!selectedNode) {
    return (
      <main className="flex flex-1 flex-col items-center justify-center gap-1 text-center">
        <p className="text-lg font-medium">Select a chapter to start writing</p>
        <p className="text-sm text-muted-foreground">Or create a new one from the sidebar</p>
      </main>
    );
  }
  if (!isTextNode(selectedNode.nodeType)) {
    return (
      <main className="flex min-w-0 flex-1 flex-col">
        <ContainerView node={selectedNode} nodes={nodes} />
      </main>
    );
  }
  const title = selectedNode.title || "Untitled";
  const blank = text.trim() === "";
  return (
    <main className="flex min-w-0 flex-1 flex-col">
      {matchedScene ? <OutlineStrip scene={matchedScene} /> : null}
      <div className="flex flex-wrap items-center gap-2 border-b px-4 py-2 text-sm">
        <h2 className="min-w-0 truncate font-semibold">{title}</h2>
        <span className="text-muted-foreground">{words.toLocaleString()} words</span>
        <span className="ml-auto" />
        <SaveStatusText status={saveStatus} />
        <ChapterTools blank={blank} locked={busy || aiLocked} inspectorOpen={inspectorOpen} actions={actions} editorRef={editorRef} />
      </div>
      <AiTools blank={blank} />
      <div className="relative flex min-h-0 flex-1 flex-col">
        {/* A size container: in typewriter mode the text's room below its end is half the field's height. */}
        <div className="min-h-0 flex-1 [container-type:size]">
          <DraftEditor
            ref={editorRef}
            value={text}
            label={`Text of ${title}`}
            placeholder="Start writing your chapter..."
            readOnly={busy || aiLocked}
            typewriter={typewriterMode}
            actions={actions}
            onSelection={actions.setSelection}
            onBlur={(field) => {
              // A click on the selection tools blurs the editor; the selection goes only once it is gone from the field too.
              window.setTimeout(() => {
                if (document.activeElement !== field && field.selectionStart === field.selectionEnd) actions.setSelection(null);
              }, SELECTION_BLUR_MS);
            }}
            className="h-full w-full overflow-y-auto py-8 text-lg leading-relaxed [padding-inline:max(1.5rem,calc((100%-60ch)/2))]"
          />
        </div>
        <GutterHints />
        <SelectionBar selection={selection} />
      </div>
      <SurgeryPanel />
      <footer className="flex items-center gap-4 border-t px-4 py-1.5 text-xs text-muted-foreground">
        <span>Chapter: {words.toLocaleString()} words</span>
        <span>Manuscript: {totalWordCount(nodes).toLocaleString()} words</span>
        <span className="ml-auto">
          <SaveStatusText status={saveStatus} live />
        </span>
      </footer>
    </main>
  );
}
