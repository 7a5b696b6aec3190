// Focus mode: the open node's text alone over the whole window, with its word count and status.
// Its field is a text field of its own over the main editor: it takes the main editor's caret and
// selection as it opens and gives them back with the focus as it closes, so the writer's next key
// lands where the last one did, whichever way focus mode was entered or left.
import { useEffect, useLayoutEffect, useRef } from "react";
import { Button } from "../../../components/ui/button";
import { useFocusTrap } from "../../../hooks/use-focus-trap";
import { countWords } from "../../../lib/word-count";
import { DraftEditor, scrollToCursor } from "./draft-editor";
import { useDraft, useDraftLayout } from "./draft-provider";
import { statusText } from "./editor-column";

/** How far a field is scrolled, as a share of how far it can be. */
function scrolledShare(field: HTMLTextAreaElement): number {
  const range = field.scrollHeight - field.clientHeight;
  return range > 0 ? field.scrollTop / range : 0;
}

/**
 * Puts `to`'s caret and selection where `from`'s are, scrolls it as far through the text as `from`
 * is (the two wrap the same text at other sizes, so about the same stretch shows) and gives it the
 * focus, which in the window's engine also brings a caret just out of view into it.
 */
function takeCaret(from: HTMLTextAreaElement | null, to: HTMLTextAreaElement): void {
  if (from) {
    to.setSelectionRange(from.selectionStart, from.selectionEnd, from.selectionDirection ?? undefined);
    to.scrollTop = scrolledShare(from) * (to.scrollHeight - to.clientHeight);
  }
  to.focus();
}

function FocusLayer({ title }: { title: string }) {
  const { text, saveStatus, busy, aiLocked, typewriterMode, mainEditor, actions } = useDraft();
  const layer = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  // A layout effect, so it runs before the trap's: the trap finds the focus inside already, and once
  // the layer is gone it has nothing of its own to give the focus back to (not the "Focus" button).
  useLayoutEffect(() => {
    const own = field.current;
    const main = mainEditor.current;
    if (!own) return undefined;
    takeCaret(main, own);
    if (typewriterMode) scrollToCursor(own);
    return () => {
      if (!main?.isConnected) return;
      takeCaret(own, main);
      if (typewriterMode) scrollToCursor(main);
    };
  }, [mainEditor, typewriterMode]);
  useFocusTrap(layer);
  // Escape anywhere leaves focus mode.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        actions.setFocusMode(false);
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [actions]);

  const status = statusText(saveStatus);
  return (
    <div
      ref={layer}
      role="dialog"
      aria-modal="true"
      aria-label={`Focus mode: ${title}`}
      className="fixed inset-0 z-[100] flex flex-col bg-background"
    >
      <div className="flex items-center justify-between px-6 py-3 text-sm text-muted-foreground">
        <span className="truncate">{title}</span>
        <Button variant="ghost" size="sm" onClick={() => actions.setFocusMode(false)}>
          Exit Focus Mode
        </Button>
      </div>
      <div className="flex min-h-0 flex-1 justify-center px-6 [container-type:size]">
        <DraftEditor
          ref={field}
          value={text}
          label={`Focus text of ${title}`}
          placeholder="Start writing..."
          readOnly={busy || aiLocked}
          typewriter={typewriterMode}
          actions={actions}
          className="h-full w-full max-w-[48rem] overflow-y-auto py-10 text-xl leading-loose"
        />
      </div>
      <p className="px-6 py-2 text-center text-xs text-muted-foreground">
        {countWords(text).toLocaleString()} words · {status} · Esc to exit
      </p>
    </div>
  );
}

export function FocusMode() {
  // Not drawn again with every key: only the layer shows the text.
  const { focusMode, selectedNode } = useDraftLayout();
  if (!focusMode || !selectedNode) return null;
  return <FocusLayer title={selectedNode.title || "Untitled"} />;
}
