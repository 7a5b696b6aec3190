// Typing and deleting in a text field as the engine does it: each edit announced ("beforeinput"),
// made, then reported ("input"), so that the page's Undo and Redo (lib/field-history.ts) see the
// writer's steps and a controlled field's change handler sees the new text.
import { fireEvent } from "@testing-library/react";

type Field = HTMLTextAreaElement | HTMLInputElement;

/** Puts `value` in the field past React's own copy of it, with the caret at `caret`. */
function setValue(field: Field, value: string, caret: number) {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")!.set!.call(field, value);
  field.setSelectionRange(caret, caret);
}

/** Types `text` key by key at the caret, over the selection if there is one. */
export function type(field: Field, text: string): void {
  for (const data of text) {
    const at = field.selectionStart ?? field.value.length;
    const end = field.selectionEnd ?? at;
    fireEvent(field, new InputEvent("beforeinput", { bubbles: true, cancelable: true, inputType: "insertText", data }));
    setValue(field, field.value.slice(0, at) + data + field.value.slice(end), at + 1);
    fireEvent(field, new InputEvent("input", { bubbles: true, inputType: "insertText", data }));
  }
}

/** Backspace: deletes the selection, or else the character before the caret. */
export function backspace(field: Field): void {
  const end = field.selectionEnd ?? field.value.length;
  const start = field.selectionStart !== null && field.selectionStart !== end ? field.selectionStart : Math.max(0, end - 1);
  fireEvent(field, new InputEvent("beforeinput", { bubbles: true, cancelable: true, inputType: "deleteContentBackward" }));
  setValue(field, field.value.slice(0, start) + field.value.slice(end), start);
  fireEvent(field, new InputEvent("input", { bubbles: true, inputType: "deleteContentBackward" }));
}
