import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, expect, test, vi } from "vitest";
import { RegenerateDialog } from "./regenerate-dialog";

afterEach(cleanup);

const onGenerate = vi.fn();
let setGenerating: (on: boolean) => void = () => {};

/** The dialog as a tab holds it: open state and notes of its own. */
function Harness({ generateLabel, notesPlaceholder }: { generateLabel?: string; notesPlaceholder?: string }) {
  const [open, setOpen] = useState(true);
  const [notes, setNotes] = useState("");
  const [generating, set] = useState(false);
  setGenerating = set;
  return (
    <>
      <span data-testid="notes">{notes}</span>
      <RegenerateDialog
        open={open}
        onOpenChange={setOpen}
        title="Regenerate Act 2"
        description="The act's summary is written anew."
        notes={notes}
        onNotesChange={setNotes}
        isGenerating={generating}
        onGenerate={onGenerate}
        generateLabel={generateLabel}
        notesPlaceholder={notesPlaceholder}
      />
    </>
  );
}

const dialog = () => screen.queryByRole("dialog", { name: "Regenerate Act 2" });
const notesField = () => screen.getByLabelText("Notes for the AI (optional)");

test("the notes field takes the focus on the next frame and writes the caller's notes", async () => {
  render(<Harness />);
  await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
  expect(document.activeElement).toBe(notesField());
  expect(notesField()).toHaveProperty("placeholder", "e.g. make the antagonist more sympathetic");
  expect(screen.getByText(/Leave blank to let the AI infer/)).toBeTruthy();
  fireEvent.change(notesField(), { target: { value: "more menace" } });
  expect(screen.getByTestId("notes").textContent).toBe("more menace");
  fireEvent.click(screen.getByRole("button", { name: "Generate" }));
  expect(onGenerate).toHaveBeenCalledTimes(1);
});

test("the caller's label and placeholder replace the defaults", () => {
  render(<Harness generateLabel="Rewrite scene" notesPlaceholder="What should change?" />);
  expect(screen.getByRole("button", { name: "Rewrite scene" })).toBeTruthy();
  expect(notesField()).toHaveProperty("placeholder", "What should change?");
});

test.each([
  { name: "Escape", close: () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" }) },
  { name: "the close button", close: () => fireEvent.click(screen.getByRole("button", { name: "Close" })) },
])("closing with $name is ignored while generating, and works once generation ends", ({ close }) => {
  render(<Harness />);
  act(() => setGenerating(true));
  expect(screen.getByRole("button", { name: "Generating..." })).toHaveProperty("disabled", true);
  expect(screen.getByRole("button", { name: "Cancel" })).toHaveProperty("disabled", true);
  expect(notesField()).toHaveProperty("disabled", true);
  close();
  expect(dialog()).not.toBeNull();
  act(() => setGenerating(false));
  close();
  expect(dialog()).toBeNull();
});

test("Cancel closes", () => {
  render(<Harness />);
  fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
  expect(dialog()).toBeNull();
});
