import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Project } from "../../../core/records/projects";
import { fakeCore, Failure, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
const { OutlineTab } = await import("./outline-tab");

const saves = () => core.calls.filter((c) => c.command === "update_project").map((c) => (c.args.input as { outline: unknown }).outline);

/** Mounts the tab the way the workspace does: the project record it holds, replaced on each update. */
function mount(held: Project) {
  let current = held;
  const updates: Project[] = [];
  const view = render(<OutlineTab projectId={held.id} project={held} onProjectUpdate={onUpdate} />);
  function onUpdate(record: Project) {
    updates.push(record);
    current = record;
    view.rerender(<OutlineTab projectId={current.id} project={current} onProjectUpdate={onUpdate} />);
  }
  return { updates };
}

let stored: Project;
beforeEach(() => {
  stored = projectRecord({ id: "p1", outline: null });
  core = fakeCore({
    get_project: () => stored,
    update_project: ({ input }: Record<string, unknown>) => {
      stored = { ...stored, outline: JSON.parse(JSON.stringify((input as { outline: unknown }).outline)) };
      return stored;
    },
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

test("the tab reads the project afresh: what the Draft tab wrote since is shown and kept by the next save", async () => {
  // The workspace still holds the outline from before the Draft tab linked it.
  const held = projectRecord({ id: "p1", outline: { acts: [{ title: "Act 1", scenes: [{ title: "Storm" }] }] } });
  stored = projectRecord({
    id: "p1",
    outline: { acts: [{ id: "act_1", title: "Act 1", chapters: [{ id: "scene_1", title: "Storm" }, { id: "scene_2", title: "Harbour" }] }] },
  });
  mount(held);
  await screen.findByText("Harbour");
  expect(screen.getByTestId("outline-counts").textContent).toBe("1 acts, 2 scenes");

  fireEvent.click(screen.getByRole("button", { name: "Add Scene" }));
  fireEvent.change(screen.getByPlaceholderText("Scene title..."), { target: { value: "  Lighthouse " } });
  fireEvent.keyDown(screen.getByPlaceholderText("Scene title..."), { key: "Enter" });
  await waitFor(() => expect(saves()).toHaveLength(1));
  expect(saves()[0]).toEqual({
    acts: [
      {
        id: "act_1",
        title: "Act 1",
        description: "",
        scenes: [{ id: "scene_1", title: "Storm" }, { id: "scene_2", title: "Harbour" }, { title: "Lighthouse" }],
      },
    ],
  });
});

test("a template becomes the outline, saved at once; the counts keep their plural words", async () => {
  const { updates } = mount(stored);
  fireEvent.click(await screen.findByRole("button", { name: /Three-Act Structure/ }));
  await waitFor(() => expect(saves()).toHaveLength(1));
  expect((saves()[0] as { acts: Array<{ title: string; scenes: unknown[] }> }).acts.map((a) => [a.title, a.scenes])).toEqual([
    ["Act 1: Setup", []],
    ["Act 2: Confrontation", []],
    ["Act 3: Resolution", []],
  ]);
  await waitFor(() => expect(updates.at(-1)?.outline).toEqual(saves()[0]));
  expect(screen.getByTestId("outline-counts").textContent).toBe("3 acts, 0 scenes");
  expect(screen.getByText("Act 1: Setup has no scenes")).toBeTruthy();

  // Dismissed for as long as the tab is open.
  fireEvent.click(screen.getAllByRole("button", { name: "Dismiss this warning for the session" })[0]);
  expect(screen.queryByText("Act 1: Setup has no scenes")).toBeNull();
  expect(screen.getByText("Act 2: Confrontation has no scenes")).toBeTruthy();
});

test("many warnings: the first five are listed, then how many more, shown twenty at a time", async () => {
  // 30 empty acts: 30 warnings.
  stored = projectRecord({ id: "p1", outline: { acts: Array.from({ length: 30 }, (_, i) => ({ title: `Act ${i + 1}`, scenes: [] })) } });
  mount(stored);
  const listed = async () => (await screen.findAllByTestId("outline-warning")).map((item) => item.querySelector("p")?.textContent);
  expect(await listed()).toEqual(["Act 1 has no scenes", "Act 2 has no scenes", "Act 3 has no scenes", "Act 4 has no scenes", "Act 5 has no scenes"]);
  expect(screen.getByTestId("outline-warnings").querySelector("h2")?.textContent).toBe("Outline warnings30");
  expect(screen.getByTestId("outline-warnings-more").textContent).toBe("25 more");

  // A dismissal brings the next one into the list.
  fireEvent.click(screen.getAllByRole("button", { name: "Dismiss this warning for the session" })[0]);
  expect((await listed()).at(-1)).toBe("Act 6 has no scenes");
  expect(screen.getByTestId("outline-warnings-more").textContent).toBe("24 more");

  fireEvent.click(screen.getByRole("button", { name: "Show 20 more" }));
  expect(await listed()).toHaveLength(25);
  fireEvent.click(screen.getByRole("button", { name: "Show 4 more" }));
  expect((await listed()).at(-1)).toBe("Act 30 has no scenes");
  expect(screen.queryByTestId("outline-warnings-more")).toBeNull();
});

test("deleting an act that has scenes asks first; an empty act goes at once", async () => {
  stored = projectRecord({
    id: "p1",
    outline: { acts: [{ title: "Full", scenes: [{ title: "S" }] }, { title: "Empty", scenes: [] }] },
  });
  mount(stored);
  await screen.findByText("Full");
  const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
  fireEvent.click(screen.getAllByRole("button", { name: "Delete act" })[0]);
  expect(confirm).toHaveBeenCalledWith('Delete "Full" and its 1 scene? This cannot be undone.');
  expect(saves()).toEqual([]);

  confirm.mockClear();
  fireEvent.click(screen.getAllByRole("button", { name: "Delete act" })[1]);
  expect(confirm).not.toHaveBeenCalled();
  await waitFor(() => expect(saves()).toHaveLength(1));
  expect((saves()[0] as { acts: Array<{ title: string }> }).acts.map((a) => a.title)).toEqual(["Full"]);
});

test("a failed save keeps the edit on screen; the next save stores the whole outline", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  stored = projectRecord({ id: "p1", outline: { acts: [{ title: "A", scenes: [] }] } });
  mount(stored);
  await screen.findByText("A");
  core.answers.set("update_project", new Failure("disk full"));
  fireEvent.click(screen.getByRole("button", { name: "Add Act" }));
  await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to save outline:", "disk full"));
  expect(screen.getByText("Act 2")).toBeTruthy();

  core.answers.set("update_project", ({ input }: Record<string, unknown>) => ({ ...stored, outline: (input as { outline: unknown }).outline }));
  fireEvent.click(screen.getByRole("button", { name: "Add Act" }));
  await waitFor(() => expect(saves()).toHaveLength(2));
  expect((saves()[1] as { acts: Array<{ title: string }> }).acts.map((a) => a.title)).toEqual(["A", "Act 2", "Act 3"]);
});

test("edits made while a save runs are sent by one later save, in order", async () => {
  stored = projectRecord({ id: "p1", outline: { acts: [] } });
  let release: () => void = () => {};
  core.answers.set("update_project", async ({ input }: Record<string, unknown>) => {
    await new Promise<void>((resolve) => (release = resolve));
    stored = { ...stored, outline: (input as { outline: unknown }).outline };
    return stored;
  });
  mount(stored);
  fireEvent.click(await screen.findByRole("button", { name: "Add Act" }));
  fireEvent.click(screen.getByRole("button", { name: "Add Act" }));
  fireEvent.click(screen.getByRole("button", { name: "Add Act" }));
  expect(saves()).toHaveLength(1);
  await act(async () => release());
  await waitFor(() => expect(saves()).toHaveLength(2));
  await act(async () => release());
  expect((saves()[1] as { acts: unknown[] }).acts).toHaveLength(3);
  await waitFor(() => expect(screen.getByTestId("outline-counts").textContent).toBe("3 acts, 0 scenes"));
});

test("the scene editor saves the form over the scene and keeps the keys it does not show", async () => {
  stored = projectRecord({
    id: "p1",
    outline: { acts: [{ title: "A", scenes: [{ id: "scene_1", title: "Storm", custom: 1 }] }] },
  });
  mount(stored);
  fireEvent.click(await screen.findByRole("button", { name: "Edit scene" }));
  const dialog = await screen.findByRole("dialog", { name: "Edit Scene" });
  expect(dialog).toBeTruthy();
  expect((screen.getByLabelText("Emotional Target") as HTMLSelectElement).value).toBe("calm");
  expect(screen.getByText("5/10")).toBeTruthy();
  fireEvent.change(screen.getByLabelText("Summary"), { target: { value: "Rain on the sea" } });
  fireEvent.change(screen.getByLabelText("Emotional Target"), { target: { value: "dread" } });
  fireEvent.change(screen.getByLabelText("Intensity"), { target: { value: "8" } });
  fireEvent.click(screen.getByRole("button", { name: "Save Scene" }));
  await waitFor(() => expect(saves()).toHaveLength(1));
  expect((saves()[0] as { acts: Array<{ scenes: unknown[] }> }).acts[0].scenes).toEqual([
    { id: "scene_1", title: "Storm", custom: 1, summary: "Rain on the sea", emotionalTarget: "dread", emotionalIntensity: 8 },
  ]);
  expect(await screen.findByText("Dread 8/10")).toBeTruthy();
});

test("a tab built again while a save runs starts from the outline being saved, not the older record", async () => {
  const held = projectRecord({ id: "p1", outline: { acts: [] } });
  stored = held;
  let release: () => void = () => {};
  core.answers.set("update_project", async ({ input }: Record<string, unknown>) => {
    await new Promise<void>((resolve) => (release = resolve));
    stored = { ...stored, outline: (input as { outline: unknown }).outline };
    return stored;
  });
  const first = render(<OutlineTab projectId="p1" project={held} onProjectUpdate={() => {}} />);
  fireEvent.click(await screen.findByRole("button", { name: "Add Act" }));
  first.unmount();
  // The workspace still holds the record from before the save; the tab waits for the save's end.
  mount(held);
  expect(screen.queryByText("Start with a Template")).toBeNull();
  await act(async () => release());
  await screen.findByText("Act 1");
  await waitFor(() => expect(screen.getByTestId("outline-counts").textContent).toBe("1 acts, 0 scenes"));
  expect(saves()).toHaveLength(1);
});
