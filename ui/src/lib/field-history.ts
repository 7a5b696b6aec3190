// Undo and Redo for the writer's text fields, each field with a history of its own. The web view
// keeps one history for the whole page and walks it whatever holds the focus: a Ctrl+Z in a dialog
// would reach the chapter behind it, and text the interface sent or cleared would come back. Here a
// step undoes only what the writer typed in the field that holds the focus, never moves the focus,
// and a field's history starts afresh whenever the interface replaces its text.
import { isTextEntry } from "./text-entry";

type Field = HTMLTextAreaElement | HTMLInputElement;

interface State {
  value: string;
  start: number | null;
  end: number | null;
  direction: "forward" | "backward" | "none" | null;
}

// What an edit does, for joining typing into one step: letters typed on, or keys deleting on.
type Kind = "insert" | "delete" | "other";

interface Step {
  kind: Kind;
  before: State;
  /** Once the edit is made; a step without it was stopped before it changed the text. */
  after?: State;
  /** For typing: the last text inserted, to end a step where a new word begins. */
  last?: string;
}

interface History {
  undo: Step[];
  redo: Step[];
  /** The text as the writer's last edit, undo or redo left it. */
  value: string;
  /** Whether the next edit of the same kind may join the last step. */
  open: boolean;
  /** An edit was announced and has not yet been made. */
  pending: boolean;
}

const histories = new WeakMap<Field, History>();
// The steps a field keeps: each holds the whole text after it, and a chapter's text is long.
export const MOST_STEPS = 100;
// True while a step is being put back: the input event that tells the page is ours.
let applying = false;

/** The element as a text field with a value, or null (editable content has no history here). */
export function asField(target: EventTarget | null): Field | null {
  return (target instanceof HTMLTextAreaElement || target instanceof HTMLInputElement) && isTextEntry(target) ? target : null;
}

/** The field's selection with `value`, its text read once (a chapter's text is long). */
function stateOf(field: Field, value: string): State {
  try {
    return { value, start: field.selectionStart, end: field.selectionEnd, direction: field.selectionDirection };
  } catch {
    // Inputs such as numbers have no selection.
    return { value, start: null, end: null, direction: null };
  }
}

/** The field's history, begun afresh when its text is no longer what the writer's edits left. */
function historyOf(field: Field): History {
  let history = histories.get(field);
  if (!history || history.value !== field.value) {
    history = { undo: [], redo: [], value: field.value, open: false, pending: false };
    histories.set(field, history);
  }
  return history;
}

function kindOf(inputType: string): Kind {
  if (inputType === "insertText" || inputType === "insertCompositionText") return "insert";
  if (inputType === "deleteContentBackward" || inputType === "deleteContentForward") return "delete";
  return "other";
}

const isSpace = (text: string) => /^\s/.test(text);

/** Whether an edit of `kind` inserting `data` joins the last step rather than starting its own. */
function joins(history: History, kind: Kind, data: string | null, state: State): boolean {
  const last = history.undo[history.undo.length - 1];
  if (!history.open || !last?.after || kind === "other" || last.kind !== kind) return false;
  if (last.after.start !== state.start || last.after.end !== state.end) return false;
  // A word typed after a word is a step of its own.
  return !(kind === "insert" && data !== null && isSpace(data) && last.last !== undefined && !isSpace(last.last.slice(-1)));
}

/** Drops a last step whose edit was announced but never made (stopped by a handler). */
function dropUnmade(history: History): void {
  if (history.undo.at(-1)?.after === undefined) history.undo.pop();
}

/** Notes the field's state before an edit of the writer's (the page's `beforeinput`). */
export function beforeEdit(field: Field, inputType: string, data: string | null): void {
  if (applying) return;
  const history = historyOf(field);
  dropUnmade(history);
  const kind = kindOf(inputType);
  // The text as the history knows it: the same string, not another copy of a long chapter.
  const state = stateOf(field, history.value);
  if (joins(history, kind, data, state)) {
    history.undo[history.undo.length - 1].last = data ?? undefined;
  } else {
    history.undo.push({ kind, before: state, last: data ?? undefined });
    if (history.undo.length > MOST_STEPS) history.undo.shift();
  }
  history.redo = [];
  history.pending = true;
}

/** Notes the field's state after an edit of the writer's (the page's `input`). */
export function afterEdit(field: Field): void {
  if (applying) return;
  const history = histories.get(field);
  const top = history?.undo[history.undo.length - 1];
  if (!history?.pending || !top) {
    // An edit the page was not told of beforehand: there is nothing sure to go back to.
    histories.delete(field);
    return;
  }
  history.value = field.value;
  top.after = stateOf(field, history.value);
  history.open = true;
  history.pending = false;
}

/** The writer moved the caret or left the field: the next edit starts a step of its own. */
export function endStep(field: Field): void {
  const history = histories.get(field);
  if (history) history.open = false;
}

const valueSetter = (field: Field) => Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")?.set;

/** Puts the field back to `state` as an edit of `inputType` the page's handlers see. */
function apply(field: Field, state: State, inputType: "historyUndo" | "historyRedo"): void {
  applying = true;
  try {
    // The prototype's setter, so that a controlled field's change handler sees the new text.
    valueSetter(field)?.call(field, state.value);
    if (state.start !== null && state.end !== null) {
      try {
        field.setSelectionRange(state.start, state.end, state.direction ?? undefined);
      } catch {
        // A field without a selection.
      }
    }
    field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType }));
  } finally {
    applying = false;
  }
}

function step(field: Field, direction: "undo" | "redo"): boolean {
  // A field that takes no typing now (an AI edit on its way into it) takes no undo either.
  if (field.readOnly || field.disabled) return false;
  const history = historyOf(field);
  dropUnmade(history);
  const undoing = direction === "undo";
  const taken = (undoing ? history.undo : history.redo).pop();
  if (!taken?.after) return false;
  apply(field, undoing ? taken.before : taken.after, undoing ? "historyUndo" : "historyRedo");
  (undoing ? history.redo : history.undo).push(taken);
  history.value = field.value;
  history.open = false;
  return true;
}

/** Undoes the last step of the writer's in the focused text field; false when there is none. */
export function undoInFocusedField(): boolean {
  const field = asField(document.activeElement);
  return field ? step(field, "undo") : false;
}

/** Redoes the last undone step in the focused text field; false when there is none. */
export function redoInFocusedField(): boolean {
  const field = asField(document.activeElement);
  return field ? step(field, "redo") : false;
}
