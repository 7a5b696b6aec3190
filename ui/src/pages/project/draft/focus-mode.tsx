// Focus mode: the open node's text alone over the whole window, with its word count and status.
import { useEffect, useRef } from "react";
import { Button } from "../../../components/ui/button";
import { useFocusTrap } from "../../../hooks/use-focus-trap";
import { countWords } from "../../../lib/word-count";
import { DraftEditor } from "./draft-editor";
import { useDraft } from "./draft-provider";
import { statusText } from "./editor-column";

export function FocusMode() {
  const { focusMode, selectedNode, text, saveStatus, busy, aiLocked, typewriterMode, actions } = useDraft();
  const layer = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  useFocusTrap(layer, focusMode);
  useEffect(() => {
    if (focusMode) field.current?.focus();
  }, [focusMode]);
  // Escape anywhere leaves focus mode.
  useEffect(() => {
    if (!focusMode) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        actions.setFocusMode(false);
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [focusMode, actions]);

  if (!focusMode || !selectedNode) return null;
  const title = selectedNode.title || "Untitled";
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
