import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from "vitest";
import { backspace, type } from "../test/engine-typing";

let menu: ((id: unknown) => void) | null = null;
vi.mock("../core/transport", () => ({
  listen: async (_event: string, handler: (id: unknown) => void) => {
    menu = handler;
    return () => (menu = null);
  },
}));
const { installUndoRedo, undoRedoKey } = await import("./undo-redo");
const { MOST_STEPS } = await import("../lib/field-history");

let remove: () => void = () => {};
beforeAll(() => {
  remove = installUndoRedo();
});
afterAll(() => remove());
afterEach(cleanup);

const press = (combo: "ctrl+z" | "ctrl+shift+z" | "ctrl+y") =>
  act(() => {
    const key = combo.endsWith("y") ? "y" : "z";
    fireEvent.keyDown(document.activeElement ?? document.body, { key: combo.includes("shift") ? key.toUpperCase() : key, ctrlKey: true, shiftKey: combo.includes("shift") });
  });

// A chat box as the Chat tab has it: controlled, emptied by the interface when the message is sent.
function Chat() {
  const [text, setText] = useState("");
  const [sent, setSent] = useState<string[]>([]);
  return (
    <>
      <textarea aria-label="Message" value={text} onChange={(event) => setText(event.target.value)} />
      <button
        type="button"
        onClick={() => {
          setSent([...sent, text]);
          setText("");
        }}
      >
        Send
      </button>
      <output data-testid="state">{text}</output>
      <input aria-label="Other" defaultValue="" />
    </>
  );
}

describe("Undo and Redo", () => {
  test.each([
    ["Ctrl+Z, word by word, then nothing", ["ctrl+z", "ctrl+z", "ctrl+z"], ["Hello", "", ""]],
    ["Ctrl+Shift+Z and Ctrl+Y bring back what was undone, then nothing", ["ctrl+z", "ctrl+z", "ctrl+shift+z", "ctrl+y", "ctrl+y"], ["Hello", "", "Hello", "Hello there", "Hello there"]],
  ] as const)("%s", async (_case, keys, after) => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Hello there");
    const seen: string[] = [];
    for (const key of keys) {
      await press(key);
      seen.push(box.value);
      // The interface's own state follows every step.
      expect(screen.getByTestId("state").textContent).toBe(box.value);
    }
    expect(seen).toEqual(after);
    expect(document.activeElement).toBe(box);
  });

  test("text the interface sent and emptied never comes back", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Who is Mara?");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Send" })));
    expect(box.value).toBe("");
    box.focus();
    type(box, "Hello there");
    await press("ctrl+z");
    expect(box.value).toBe("Hello");
    await press("ctrl+shift+z");
    await press("ctrl+y");
    expect(box.value).toBe("Hello there");
    for (let i = 0; i < 4; i += 1) await press("ctrl+z");
    expect(box.value).toBe("");
    await press("ctrl+y");
    expect(box.value).toBe("Hello");
  });

  test("only the focused field's own steps: another field keeps its text, and the focus stays", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    const other = screen.getByRole("textbox", { name: "Other" }) as HTMLInputElement;
    box.focus();
    type(box, "The fog rolled in.");
    other.focus();
    type(other, "bell idea");
    for (let i = 0; i < 3; i += 1) await press("ctrl+z");
    expect(other.value).toBe("");
    expect(box.value).toBe("The fog rolled in.");
    expect(document.activeElement).toBe(other);
    // The same through the Edit menu.
    act(() => menu?.("undo"));
    expect(box.value).toBe("The fog rolled in.");
    act(() => menu?.("redo"));
    expect(other.value).toBe("bell");
  });

  test("moving the caret and deleting end a step", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Kilo");
    fireEvent.keyDown(box, { key: "ArrowLeft" });
    fireEvent.keyDown(box, { key: "ArrowRight" });
    type(box, "Lima");
    backspace(box);
    backspace(box);
    expect(box.value).toBe("KiloLi");
    await press("ctrl+z");
    expect(box.value).toBe("KiloLima");
    await press("ctrl+z");
    expect(box.value).toBe("Kilo");
    expect([box.selectionStart, box.selectionEnd]).toEqual([4, 4]);
  });

  test("a new edit after Undo leaves nothing to redo; one the page stops leaves the redo steps", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Hello there");
    await press("ctrl+z");
    // Announced, then stopped by a handler before it changed anything.
    fireEvent(box, new InputEvent("beforeinput", { bubbles: true, cancelable: true, inputType: "insertText", data: "x" }));
    await press("ctrl+y");
    expect(box.value).toBe("Hello there");
    await press("ctrl+z");
    type(box, "!");
    await press("ctrl+y");
    expect(box.value).toBe("Hello!");
    await press("ctrl+z");
    expect(box.value).toBe("Hello");
  });

  test("typing over a selection is one step that Undo takes back whole", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Old words");
    box.setSelectionRange(0, box.value.length);
    type(box, "N");
    type(box, "ew");
    expect(box.value).toBe("New");
    await press("ctrl+z");
    expect(box.value).toBe("Old words");
    expect([box.selectionStart, box.selectionEnd]).toEqual([0, 9]);
  });

  test("the page sees Undo as historyUndo and Redo as historyRedo", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Kept");
    const seen: string[] = [];
    const listener = (event: Event) => seen.push((event as InputEvent).inputType);
    box.addEventListener("input", listener);
    await press("ctrl+z");
    await press("ctrl+shift+z");
    box.removeEventListener("input", listener);
    expect(seen).toEqual(["historyUndo", "historyRedo"]);
  });

  test("a field that comes to show another record starts afresh, even with the same text", async () => {
    function Records() {
      const [record, setRecord] = useState("a");
      const [texts, setTexts] = useState<Record<string, string>>({ a: "", b: "" });
      return (
        <div data-record="book">
          <div data-record={record}>
            <textarea aria-label="Text" value={texts[record]} onChange={(event) => setTexts({ ...texts, [record]: event.target.value })} />
          </div>
          <button type="button" onClick={() => setRecord(record === "a" ? "b" : "a")}>
            Other
          </button>
        </div>
      );
    }
    render(<Records />);
    const field = screen.getByRole("textbox", { name: "Text" }) as HTMLTextAreaElement;
    field.focus();
    type(field, "Secret plan");
    await press("ctrl+z");
    await press("ctrl+z");
    expect(field.value).toBe("");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Other" })));
    field.focus();
    for (const key of ["ctrl+shift+z", "ctrl+z"] as const) {
      await press(key);
      expect(field.value).toBe("");
    }
    // Its own typing there is undone as usual.
    type(field, "Own");
    await press("ctrl+z");
    expect(field.value).toBe("");
    await press("ctrl+y");
    expect(field.value).toBe("Own");
  });

  test("a field keeps its last steps only", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    const words = Array.from({ length: MOST_STEPS + 5 }, (_, i) => ` w${i}`);
    type(box, words.join(""));
    for (let i = 0; i < MOST_STEPS + 5; i += 1) await press("ctrl+z");
    expect(box.value).toBe(words.slice(0, 5).join(""));
  });

  test("a field that is read-only for now keeps its text", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Kept as is");
    box.readOnly = true;
    await press("ctrl+z");
    expect(box.value).toBe("Kept as is");
    box.readOnly = false;
    await press("ctrl+z");
    expect(box.value).toBe("Kept as");
  });

  test("with no text field focused, the keys and the menu do nothing", async () => {
    render(<Chat />);
    const box = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    box.focus();
    type(box, "Kept");
    screen.getByRole("button", { name: "Send" }).focus();
    await press("ctrl+z");
    act(() => menu?.("undo"));
    expect(box.value).toBe("Kept");
  });
});

describe("undoRedoKey", () => {
  test.each([
    [{ key: "z", ctrlKey: true }, "undo"],
    [{ key: "Z", ctrlKey: true, shiftKey: true }, "redo"],
    [{ key: "y", ctrlKey: true }, "redo"],
    [{ key: "z" }, null],
    [{ key: "z", ctrlKey: true, altKey: true }, null],
    [{ key: "Y", ctrlKey: true, shiftKey: true }, null],
    [{ key: "Dead", code: "KeyZ", ctrlKey: true }, "undo"],
  ])("%o is %s", (event, action) => {
    expect(undoRedoKey({ code: "", ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...event })).toBe(action);
  });
});
