// The plain text field both editors use: controlled by the tab's text, with Ctrl+S (save now),
// Ctrl+Shift+F (focus mode) and the typewriter scroll.
import { forwardRef, type KeyboardEvent, type SyntheticEvent } from "react";
import { joinClassNames } from "../../../lib/join-class-names";
import type { DraftActions, EditorSelection } from "./draft-provider";
import { typewriterScrollTop } from "./writing-aids";

export const EDITOR_FONT = "var(--editor-font, Georgia), Georgia, 'Times New Roman', serif";

// In typewriter mode the text gets room below its end, so that the last line, too, can be scrolled
// up to mid-height (the field cannot scroll past its own content): half the height of the size
// container the field fills, so the room never makes the field taller than its place.
const TYPEWRITER_ROOM = "50cqh";

/** Keeps the caret's line mid-height, on the next frame. */
export function scrollToCursor(field: HTMLTextAreaElement | null): void {
  if (!field) return;
  requestAnimationFrame(() => {
    // The room below the text holds no lines: the line height is measured without it.
    const style = getComputedStyle(field);
    const room = Math.max(0, parseFloat(style.paddingBottom) - parseFloat(style.paddingTop));
    field.scrollTop = typewriterScrollTop(field.value, field.selectionEnd, field.scrollHeight - room, field.clientHeight);
  });
}

interface DraftEditorProps {
  value: string;
  label: string;
  placeholder: string;
  readOnly: boolean;
  typewriter: boolean;
  actions: DraftActions;
  className?: string;
  /** Tracks the selected range for the selection tools; the focus editor does not. */
  onSelection?: (selection: EditorSelection | null) => void;
  onEscape?: () => void;
  onBlur?: (field: HTMLTextAreaElement) => void;
}

export const DraftEditor = forwardRef<HTMLTextAreaElement, DraftEditorProps>(function DraftEditor(
  { value, label, placeholder, readOnly, typewriter, actions, className, onSelection, onEscape, onBlur },
  ref,
) {
  const track = (event: SyntheticEvent<HTMLTextAreaElement>) => {
    if (!onSelection) return;
    const field = event.currentTarget;
    const { selectionStart: start, selectionEnd: end } = field;
    onSelection(start === end ? null : { start, end, text: field.value.slice(start, end) });
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (mod && !event.shiftKey && key === "s") {
      event.preventDefault();
      event.stopPropagation();
      actions.saveNow();
    } else if (mod && event.shiftKey && key === "f") {
      event.preventDefault();
      event.stopPropagation();
      actions.toggleFocusMode();
    } else if (event.key === "Escape" && onEscape) {
      event.preventDefault();
      onEscape();
    }
  };
  return (
    <textarea
      ref={ref}
      value={value}
      aria-label={label}
      placeholder={placeholder}
      readOnly={readOnly}
      spellCheck
      dir="auto"
      className={joinClassNames("resize-none bg-transparent outline-none placeholder:text-muted-foreground", className)}
      style={typewriter ? { fontFamily: EDITOR_FONT, paddingBottom: TYPEWRITER_ROOM } : { fontFamily: EDITOR_FONT }}
      onChange={(event) => {
        actions.changeText(event.target.value);
        if (typewriter) scrollToCursor(event.currentTarget);
      }}
      onKeyDown={onKeyDown}
      onKeyUp={(event) => {
        track(event);
        if (typewriter) scrollToCursor(event.currentTarget);
      }}
      onMouseUp={track}
      onBlur={onBlur ? (event) => onBlur(event.currentTarget) : undefined}
      onSelect={track}
    />
  );
});
