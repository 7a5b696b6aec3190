import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useRef, useState } from "react";
import { useFocusTrap } from "../../hooks/use-focus-trap";
import { afterEach, describe, expect, test } from "vitest";
import { Dialog, useDialogWaits } from "./dialog";

afterEach(cleanup);

// A page with an opener button and a dialog; `gone` removes the opener while the dialog is open,
// `fallback` is where the focus should then go.
function Page({ withFallback = false }: { withFallback?: boolean }) {
  const [open, setOpen] = useState(false);
  const [openerShown, setOpenerShown] = useState(true);
  return (
    <>
      {openerShown ? <button onClick={() => setOpen(true)}>Opener</button> : null}
      <button>Neighbour</button>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        title="Something"
        returnFocusTo={withFallback ? () => screen.getByRole("button", { name: "Neighbour" }) : undefined}
      >
        <button onClick={() => setOpenerShown(false)}>Remove opener</button>
        <button onClick={() => setOpen(false)}>Done</button>
      </Dialog>
    </>
  );
}

const openDialog = () => {
  const opener = screen.getByRole("button", { name: "Opener" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
};

describe("Dialog", () => {
  test.each([
    ["Escape", () => fireEvent.keyDown(document.activeElement!, { key: "Escape" })],
    ["its close button", () => fireEvent.click(screen.getByRole("button", { name: "Close" }))],
    ["a button of its own that closes it", () => fireEvent.click(screen.getByRole("button", { name: "Done" }))],
  ])("closed by %s, it gives the focus back to the control that opened it", async (_case, close) => {
    render(<Page />);
    const opener = openDialog();
    expect(document.activeElement).not.toBe(opener);
    await act(async () => close());
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  test("when told where, the focus goes there instead", async () => {
    render(<Page withFallback />);
    openDialog();
    await act(async () => fireEvent.keyDown(document.activeElement!, { key: "Escape" }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Neighbour" })));
  });

  test("an opener that is gone by then takes nothing: the dialog leaves the focus alone", async () => {
    render(<Page />);
    openDialog();
    fireEvent.click(screen.getByRole("button", { name: "Remove opener" }));
    await act(async () => fireEvent.keyDown(document.activeElement!, { key: "Escape" }));
    expect(screen.queryByRole("button", { name: "Opener" })).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

// A field the writer types in, and a dialog that opens by itself (as an answer arriving would).
function Writing({ byItself }: { byItself: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <textarea aria-label="Text" />
      <button onClick={() => setOpen(true)}>Answer arrives</button>
      <Dialog open={open} onOpenChange={setOpen} title="Answer" opensByItself={byItself}>
        <button onClick={() => setOpen(false)}>Keep Going!</button>
      </Dialog>
    </>
  );
}

describe("Dialog that opens by itself", () => {
  const arrive = () => fireEvent.click(screen.getByRole("button", { name: "Answer arrives", hidden: true }));

  test("leaves the focus in the field the writer types in; Tab takes the writer in, and closing goes back", async () => {
    render(<Writing byItself />);
    const field = screen.getByRole("textbox", { name: "Text" });
    field.focus();
    await act(async () => arrive());
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(document.activeElement).toBe(field);
    await act(async () => fireEvent.keyDown(field, { key: "Tab" }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Keep Going!" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Keep Going!" })));
    await waitFor(() => expect(document.activeElement).toBe(field));
  });

  test("opened by the writer from the text, it takes the focus and covers the page as any dialog", async () => {
    render(<Writing byItself={false} />);
    screen.getByRole("textbox", { name: "Text" }).focus();
    await act(async () => arrive());
    expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
  });

  test.each([
    ["in the text", "text"],
    ["on a button", "button"],
    ["on nothing", "nothing"],
  ])("with the focus %s it waits beside the page: no backdrop, the focus stays, Escape and clicks on the page leave it open", async (_case, on) => {
    render(<Writing byItself />);
    const field = screen.getByRole("textbox", { name: "Text" });
    if (on === "text") field.focus();
    else if (on === "button") screen.getByRole("button", { name: "Answer arrives" }).focus();
    const before = document.activeElement;
    await act(async () => arrive());
    const dialog = screen.getByRole("dialog");
    expect(document.activeElement).toBe(before);
    expect(dialog.getAttribute("aria-modal")).toBe("false");
    expect(screen.getByTestId("dialog-backdrop").hidden).toBe(true);
    // The dialog starts listening for outside clicks a moment after it opens.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await act(async () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" }));
    await act(async () => {
      fireEvent.pointerDown(field);
      field.focus();
    });
    expect(document.activeElement).toBe(field);
    await act(async () => fireEvent.keyDown(field, { key: "Escape" }));
    expect(screen.getByRole("dialog")).toBe(dialog);
    expect(dialog.getAttribute("aria-modal")).toBe("false");
  });

  test.each([
    ["Tab", (field: HTMLElement) => fireEvent.keyDown(field, { key: "Tab" }), "Keep Going!"],
    ["Shift+Tab", (field: HTMLElement) => fireEvent.keyDown(field, { key: "Tab", shiftKey: true }), "Close"],
    ["a click on it", () => fireEvent.pointerDown(screen.getByRole("heading", { name: "Answer" })), null],
  ])("turned to by %s it is the usual modal dialog, and Escape then closes it back to the text", async (_case, turn, focused) => {
    render(<Writing byItself />);
    const field = screen.getByRole("textbox", { name: "Text" });
    field.focus();
    await act(async () => arrive());
    await act(async () => turn(field));
    if (focused) expect(document.activeElement).toBe(screen.getByRole("button", { name: focused }));
    expect(screen.getByRole("dialog").getAttribute("aria-modal")).toBe("true");
    expect(screen.getByTestId("dialog-backdrop").hidden).toBe(false);
    await act(async () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(field));
  });

  test("Tab in an overlay over one that waits (focus mode) stays in the overlay", async () => {
    function Overlay() {
      const layer = useRef<HTMLDivElement>(null);
      useFocusTrap(layer);
      return (
        <div ref={layer} role="dialog" aria-modal="true" aria-label="Focus mode">
          <textarea aria-label="Chapter" />
          <button>Exit Focus Mode</button>
        </div>
      );
    }
    function Both() {
      const [waiting, setWaiting] = useState(false);
      return (
        <>
          <button onClick={() => setWaiting(true)}>Answer arrives</button>
          <Overlay />
          <Dialog open={waiting} onOpenChange={setWaiting} title="Answer" opensByItself>
            <button>Keep Going!</button>
          </Dialog>
        </>
      );
    }
    render(<Both />);
    const chapter = screen.getByRole("textbox", { name: "Chapter" });
    chapter.focus();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Answer arrives" })));
    expect(document.activeElement).toBe(chapter);
    const tab = fireEvent.keyDown(chapter, { key: "Tab" });
    // Not taken by the waiting dialog: the browser's own Tab moves on inside focus mode.
    expect(tab).toBe(true);
    expect(document.activeElement).toBe(chapter);
    expect(screen.getByRole("dialog", { name: "Answer" }).getAttribute("aria-modal")).toBe("false");
  });

  test("closed while it waits, it leaves the focus where the writer has put it since", async () => {
    render(<Writing byItself />);
    screen.getByRole("button", { name: "Answer arrives" }).focus();
    await act(async () => arrive());
    const field = screen.getByRole("textbox", { name: "Text" });
    field.focus();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Close", hidden: true })));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(document.activeElement).toBe(field);
  });

  test.each([
    ["one that opens by itself stays: a click back into the text throws nothing away", true, 1],
    ["any other closes", false, 0],
  ])("a click outside: %s", async (_case, byItself, left) => {
    render(<Writing byItself={byItself} />);
    await act(async () => arrive());
    // The dialog starts listening for outside clicks a moment after it opens.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await act(async () => fireEvent.pointerDown(screen.getByRole("textbox", { name: "Text", hidden: true })));
    expect(screen.queryAllByRole("dialog")).toHaveLength(left);
  });
});

// A search box, a dialog the writer opens (Quick Capture) and one that opens by itself over it.
function Under() {
  const [mine, setMine] = useState(false);
  const [waiting, setWaiting] = useState(false);
  return (
    <>
      <input type="search" aria-label="Search" />
      <button onClick={() => setMine(true)}>Capture</button>
      <button onClick={() => setWaiting(true)}>Answer arrives</button>
      <Dialog open={mine} onOpenChange={setMine} title="Quick Capture">
        <textarea aria-label="Idea" />
      </Dialog>
      <Dialog open={waiting} onOpenChange={setWaiting} title="Answer" opensByItself>
        <button onClick={() => setWaiting(false)}>Keep Going!</button>
      </Dialog>
    </>
  );
}

describe("A dialog that waits over the page and the writer's own dialog", () => {
  // Radix starts listening for outside presses a moment after a dialog opens.
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  const openMine = async () => {
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Capture" })));
    await settle();
    return screen.getByRole("textbox", { name: "Idea" });
  };
  const arrive = async () => {
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Answer arrives", hidden: true })));
    await settle();
    return screen.getByRole("dialog", { name: "Answer" });
  };

  test("while it waits, Escape is the search box's (not stopped) and then closes the writer's dialog", async () => {
    render(<Under />);
    const search = screen.getByRole("searchbox", { name: "Search" });
    search.focus();
    await arrive();
    expect(fireEvent.keyDown(search, { key: "Escape" })).toBe(true);
    const idea = await openMine();
    // The answer arrives again over the writer's dialog: Escape there closes that one.
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Keep Going!", hidden: true })));
    await arrive();
    await act(async () => fireEvent.keyDown(idea, { key: "Escape" }));
    expect(screen.queryByRole("dialog", { name: "Quick Capture", hidden: true })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Answer", hidden: true })).toBeTruthy();
  });

  test("turned to by a click, it leaves the writer's dialog open; answered, the writer is back in it", async () => {
    render(<Under />);
    const idea = await openMine();
    idea.focus();
    fireEvent.change(idea, { target: { value: "bells" } });
    const answer = await arrive();
    expect(document.activeElement).toBe(idea);
    await act(async () => {
      fireEvent.pointerDown(screen.getByRole("heading", { name: "Answer", hidden: true }));
      answer.focus();
    });
    expect(answer.getAttribute("aria-modal")).toBe("true");
    // Escape is the answer's alone.
    await act(async () => fireEvent.keyDown(answer, { key: "Escape" }));
    expect(screen.queryByRole("dialog", { name: "Answer", hidden: true })).toBeNull();
    expect((screen.getByRole("textbox", { name: "Idea" }) as HTMLTextAreaElement).value).toBe("bells");
    await waitFor(() => expect(document.activeElement).toBe(idea));
  });

  test("the same dialog shown again after an answer waits again", async () => {
    render(<Writing byItself />);
    const field = screen.getByRole("textbox", { name: "Text" });
    field.focus();
    const arriveHere = () => fireEvent.click(screen.getByRole("button", { name: "Answer arrives", hidden: true }));
    await act(async () => arriveHere());
    await act(async () => fireEvent.keyDown(field, { key: "Tab" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Keep Going!" })));
    await waitFor(() => expect(document.activeElement).toBe(field));
    await act(async () => arriveHere());
    const dialog = screen.getByRole("dialog");
    expect(dialog.getAttribute("aria-modal")).toBe("false");
    expect(screen.getByTestId("dialog-backdrop").hidden).toBe(true);
    expect(document.activeElement).toBe(field);
    await act(async () => fireEvent.keyDown(field, { key: "Escape" }));
    expect(screen.getByRole("dialog")).toBe(dialog);
  });
});

// A dialog's main action that appears once an answer is in and takes the focus as it appears.
function LateAction() {
  const waits = useDialogWaits();
  return (
    <button autoFocus={!waits} type="button">
      Install
    </button>
  );
}

function LateAnswer({ byItself }: { byItself: boolean }) {
  const [open, setOpen] = useState(false);
  const [answered, setAnswered] = useState(false);
  return (
    <>
      <textarea aria-label="Text" />
      <button onClick={() => setOpen(true)}>Open</button>
      <button onClick={() => setAnswered(true)}>Answer</button>
      <Dialog open={open} onOpenChange={setOpen} title="Checking" opensByItself={byItself}>
        {answered ? <LateAction /> : null}
      </Dialog>
    </>
  );
}

describe("useDialogWaits", () => {
  test.each([
    ["opened by itself: it waits, and the text keeps the focus", true, "Text"],
    ["opened by the writer: the action takes the focus", false, "Install"],
  ])("%s", async (_case, byItself, focused) => {
    render(<LateAnswer byItself={byItself} />);
    screen.getByRole("textbox", { name: "Text" }).focus();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Open", hidden: true })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Answer", hidden: true })));
    expect(document.activeElement).toBe(screen.getByRole(focused === "Text" ? "textbox" : "button", { name: focused, hidden: true }));
  });
});
