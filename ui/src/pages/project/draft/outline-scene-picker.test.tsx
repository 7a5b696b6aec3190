import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { node } from "../../../test/memory-binder";
import { OutlineScenePicker } from "./outline-scene-picker";

afterEach(cleanup);

const show = (outline: unknown, addingTitle: string | null = null, onAdd = vi.fn()) =>
  render(<OutlineScenePicker outline={outline} nodes={[node("c", { title: "Storm", outlineSceneId: "s1" })]} addingTitle={addingTitle} onAdd={onAdd} onClose={() => {}} />);

test.each([
  ["no outline", null, "Your outline is empty. Generate or write one in the Outline tab, then come back here to add scenes to your binder."],
  ["acts without scenes", { acts: [{ title: "A", scenes: [] }] }, "Your outline has no scenes yet. Add them in the Outline tab."],
])("%s", (_name, outline, message) => {
  show(outline);
  expect(screen.getByText(message)).toBeTruthy();
});

test("added scenes show a badge, the others a button; a scene being added spins for every scene of its title", () => {
  const onAdd = vi.fn();
  show(
    {
      acts: [
        { id: "act_1", title: "", chapters: [{ id: "s1", title: "Storm" }, { id: "s2", title: "Harbour" }, { title: "" }] },
        { title: "Two", scenes: [{ title: "harbour " }] },
      ],
    },
    null,
    onAdd,
  );
  expect(screen.getByText("Act 1")).toBeTruthy();
  expect(screen.getByText("Added")).toBeTruthy();
  fireEvent.click(screen.getByRole("button", { name: 'Add "Harbour" to binder' }));
  expect(onAdd).toHaveBeenCalledWith({ id: "act_1", title: "" }, { id: "s2", title: "Harbour" });
  cleanup();

  show({ acts: [{ title: "A", scenes: [{ title: "Harbour" }] }, { title: "B", scenes: [{ title: " harbour" }, { title: "Other" }] }] }, "Harbour");
  expect((screen.getByRole("button", { name: 'Add "Harbour" to binder' }) as HTMLButtonElement).disabled).toBe(true);
  expect((screen.getByRole("button", { name: 'Add " harbour" to binder' }) as HTMLButtonElement).disabled).toBe(true);
  expect((screen.getByRole("button", { name: 'Add "Other" to binder' }) as HTMLButtonElement).disabled).toBe(false);
});
