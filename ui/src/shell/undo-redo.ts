// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, the Edit menu's Undo and Redo (the window's "menu-action" ids
// "undo" and "redo") and the engine's own history requests all act on the focused text field's own
// history (lib/field-history.ts), never on the page-wide one of the web view.
import { onMenuAction } from "../core/frame/menu-actions";
import { afterEdit, asField, beforeEdit, endStep, redoInFocusedField, undoInFocusedField } from "../lib/field-history";

type Action = "undo" | "redo";

// Keys that move the caret: typing after them starts a step of its own.
const CARET_KEYS = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

/** The action a key press asks for: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. */
export function undoRedoKey(event: Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): Action | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.code === "KeyZ" ? "z" : event.code === "KeyY" ? "y" : "";
  if (key === "z") return event.shiftKey ? "redo" : "undo";
  if (key === "y" && !event.shiftKey) return "redo";
  return null;
}

function run(action: Action): void {
  if (action === "undo") undoInFocusedField();
  else redoInFocusedField();
}

function endStepOf(event: Event): void {
  const field = asField(event.target);
  if (field) endStep(field);
}

/** Registers the document's listeners and the menu's; returns the function that removes them. */
export function installUndoRedo(): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const action = undoRedoKey(event);
    if (action) {
      // Even with nothing to undo here: the web view's own history would reach other fields.
      event.preventDefault();
      run(action);
    } else if (CARET_KEYS.has(event.key)) {
      endStepOf(event);
    }
  };
  const onBeforeInput = (event: InputEvent) => {
    if (event.inputType === "historyUndo" || event.inputType === "historyRedo") {
      event.preventDefault();
      run(event.inputType === "historyUndo" ? "undo" : "redo");
      return;
    }
    const field = asField(event.target);
    if (field) beforeEdit(field, event.inputType, event.data);
  };
  const onInput = (event: Event) => {
    const field = asField(event.target);
    if (field) afterEdit(field);
  };
  document.addEventListener("keydown", onKeyDown, true);
  document.addEventListener("beforeinput", onBeforeInput, true);
  document.addEventListener("input", onInput);
  document.addEventListener("pointerdown", endStepOf, true);
  document.addEventListener("focusout", endStepOf, true);
  let stopMenu: (() => void) | null = null;
  let removed = false;
  onMenuAction((id) => {
    if (id === "undo" || id === "redo") run(id);
  }).then(
    (stop) => {
      if (removed) stop();
      else stopMenu = stop;
    },
    () => {
      // No frame to listen to (a page outside the window): the keys still work.
    },
  );
  return () => {
    removed = true;
    stopMenu?.();
    document.removeEventListener("keydown", onKeyDown, true);
    document.removeEventListener("beforeinput", onBeforeInput, true);
    document.removeEventListener("input", onInput);
    document.removeEventListener("pointerdown", endStepOf, true);
    document.removeEventListener("focusout", endStepOf, true);
  };
}
