// Undo and Redo for the writer's text fields, each field with a history of its own. The web view
// keeps one history for the whole page and walks it whatever holds the focus: a Ctrl+Z in a dialog
// would reach the chapter behind it, and text the interface sent or cleared would come back. Here a
// step undoes only what the writer typed in the field that holds the focus, never moves the focus,
// and a field's history starts afresh whenever the interface replaces its text or the field comes to
// show another record.
//
// Which record a field shows is named by the `data-record` attributes on it and around it (a book's
// workspace, a chapter's editor, a character's profile): one text field may show one chapter after
// another, and two records may hold the same text (both empty, or a clone), so the text alone cannot
// tell that the writer's steps belong to another record.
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
  after: State;
  /** For typing: the last text inserted, to end a step where a new word begins. */
  last?: string;
}

/** An edit the page announced (`beforeinput`) and has not yet reported made (`input`). */
interface Announced {
  kind: Kind;
  before: State;
  data: string | null;
}

interface History {
  /** The record the field showed as the history began. */
  record: string;
  undo: Step[];
  redo: Step[];
  /** The text as the writer's last edit, undo or redo left it. */
  value: string;
  /** Whether the next edit of the same kind may join the last step. */
  open: boolean;
  announced: Announced | null;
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

/** The record a field shows: every `data-record` from the outermost around it to its own. */
function recordOf(field: Field): string {
  let record = "";
  for (let node = field.closest("[data-record]"); node; node = node.parentElement?.closest("[data-record]") ?? null) {
    record = `${node.getAttribute("data-record") ?? ""}/${record}`;
  }
  return record;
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

/**
 * The field's history, begun afresh when its text is no longer what the writer's edits left or it
 * shows another record than the one the history began with.
 */
function historyOf(field: Field): History {
  const record = recordOf(field);
  let history = histories.get(field);
  if (!history || history.value !== field.value || history.record !== record) {
    history = { record, undo: [], redo: [], value: field.value, open: false, announced: null };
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

/** Whether the edit `edit` joins the last step rather than starting its own. */
function joins(history: History, edit: Announced): boolean {
  const last = history.undo[history.undo.length - 1];
  if (!history.open || !last || edit.kind === "other" || last.kind !== edit.kind) return false;
  if (last.after.start !== edit.before.start || last.after.end !== edit.before.end) return false;
  // A word typed after a word is a step of its own.
  return !(edit.kind === "insert" && edit.data !== null && isSpace(edit.data) && last.last !== undefined && !isSpace(last.last.slice(-1)));
}

/**
 * Notes the field's state before an edit of the writer's (the page's `beforeinput`). Nothing is a
 * step yet: a handler may still stop the edit, and then the history stays as it was.
 */
export function beforeEdit(field: Field, inputType: string, data: string | null): void {
  if (applying) return;
  const history = historyOf(field);
  // The text as the history knows it: the same string, not another copy of a long chapter.
  history.announced = { kind: kindOf(inputType), before: stateOf(field, history.value), data };
}

/** Records the edit announced before it as a step, now that it is made (the page's `input`). */
export function afterEdit(field: Field): void {
  if (applying) return;
  const history = histories.get(field);
  const edit = history?.announced;
  if (!history || !edit) {
    // An edit the page was not told of beforehand: there is nothing sure to go back to.
    histories.delete(field);
    return;
  }
  history.announced = null;
  const after = stateOf(field, field.value);
  const last = history.undo[history.undo.length - 1];
  if (last && joins(history, edit)) {
    last.after = after;
    last.last = edit.data ?? undefined;
  } else {
    history.undo.push({ kind: edit.kind, before: edit.before, after, last: edit.data ?? undefined });
    if (history.undo.length > MOST_STEPS) history.undo.shift();
  }
  // A new edit leaves nothing to redo.
  history.redo = [];
  history.value = after.value;
  history.open = true;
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
  history.announced = null;
  const undoing = direction === "undo";
  const taken = (undoing ? history.undo : history.redo).pop();
  if (!taken) return false;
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
