import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Project } from "../../../core/records/projects";
import { fakeCore, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
const { IdeaTab } = await import("./idea-tab");
const { AUTOSAVE_DELAY_MS } = await import("./use-idea-copies");

const book = (id: string, overrides: Partial<Project> = {}) =>
  projectRecord({ id, title: `Book ${id}`, idea: `Idea of ${id}`, author: "Jane", style: { genre: "Noir", custom: true }, ...overrides });

let updates: Project[] = [];
function renderTab(project: Project) {
  updates = [];
  const view = render(<IdeaTab projectId={project.id} project={project} onProjectUpdate={(p) => updates.push(p)} />);
  return {
    ...view,
    show: (next: Project) => view.rerender(<IdeaTab projectId={next.id} project={next} onProjectUpdate={(p) => updates.push(p)} />),
  };
}

const saves = () => core.calls.filter((c) => c.command === "update_project");

beforeEach(() => {
  vi.useFakeTimers();
  core = fakeCore({ update_project: ({ id, input }: Record<string, unknown>) => book(id as string, input as Partial<Project>) });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

test("typing saves once, 1.5 seconds after the last key stroke", async () => {
  renderTab(book("p1"));
  const title = screen.getByLabelText("Project Title");
  for (const text of ["N", "Ne", "New"]) {
    fireEvent.change(title, { target: { value: text } });
    await act(() => vi.advanceTimersByTimeAsync(1000));
  }
  expect(saves()).toHaveLength(0);
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(saves()).toHaveLength(1);
  expect(saves()[0].args).toMatchObject({ id: "p1", input: { title: "New", style: { genre: "Noir", custom: true } } });
  expect(updates.map((p) => p.title)).toEqual(["New"]);
});

test("clearing the author saves it as empty", async () => {
  renderTab(book("p1"));
  fireEvent.change(screen.getByLabelText("Author Name"), { target: { value: "  " } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(saves()[0].args.input).toMatchObject({ author: "" });
});

test("a pending save goes to the book it was made for when the workspace moves on", async () => {
  const view = renderTab(book("p1"));
  fireEvent.change(screen.getByLabelText("Story Idea"), { target: { value: "A changed idea" } });
  view.show(book("p2"));
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(saves()).toHaveLength(1);
  expect(saves()[0].args).toMatchObject({ id: "p1", input: { idea: "A changed idea" } });
  // The copies now show the other book, and nothing more goes to the first.
  expect((screen.getByLabelText("Story Idea") as HTMLTextAreaElement).value).toBe("Idea of p2");
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  expect(saves()).toHaveLength(1);
});

test("a pending save still runs after the tab is left", async () => {
  const view = renderTab(book("p1"));
  fireEvent.change(screen.getByLabelText("Genre"), { target: { value: "Fantasy" } });
  view.unmount();
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(saves()).toHaveLength(1);
  expect(saves()[0].args.input).toMatchObject({ style: { genre: "Fantasy", custom: true } });
});

test("the same book handed back after a save keeps the working copies", async () => {
  const view = renderTab(book("p1"));
  fireEvent.change(screen.getByLabelText("Tone"), { target: { value: "Grim" } });
  view.show(book("p1", { title: "Renamed elsewhere" }));
  expect((screen.getByLabelText("Tone") as HTMLInputElement).value).toBe("Grim");
  expect((screen.getByLabelText("Project Title") as HTMLInputElement).value).toBe("Book p1");
});

test("guidelines: blank adds nothing, entries are trimmed, removal by position", async () => {
  renderTab(book("p1", { style: {} }));
  const field = screen.getByLabelText("Writing Guidelines (Do's)");
  fireEvent.change(field, { target: { value: "   " } });
  fireEvent.click(screen.getByLabelText("Add to dos"));
  expect(screen.queryByLabelText(/^Remove/)).toBeNull();
  fireEvent.change(field, { target: { value: "  vivid  " } });
  fireEvent.keyDown(field, { key: "Enter" });
  fireEvent.change(screen.getByLabelText("Writing Restrictions (Don'ts)"), { target: { value: "passive" } });
  fireEvent.click(screen.getByLabelText("Add to don'ts"));
  fireEvent.click(screen.getByLabelText('Remove "passive" from don\'ts'));
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(saves().at(-1)?.args.input).toMatchObject({ style: { guidelines: { dos: ["vivid"], donts: [] } } });
});

/** The workspace around the tab: it keeps the records the tab hands back and can leave and show the tab. */
function Workspace({ initial, leave }: { initial: Project; leave: { toggle?: () => void } }) {
  const [project, setProject] = useState(initial);
  const [shown, setShown] = useState(true);
  leave.toggle = () => setShown((old) => !old);
  return shown ? <IdeaTab projectId={project.id} project={project} onProjectUpdate={(p) => p.id === project.id && setProject(p)} /> : null;
}

test.each([
  ["still on its way", true],
  ["already stored", false],
])("a tab built again while the save of its last edit is %s shows that edit, and the next save keeps it", async (_name, held) => {
  let release = () => {};
  core.answers.set("update_project", async ({ id, input }: Record<string, unknown>) => {
    if (held) await new Promise<void>((resolve) => (release = resolve));
    return book(id as string, input as Partial<Project>);
  });
  const leave: { toggle?: () => void } = {};
  render(<Workspace initial={book("p7", { style: {} })} leave={leave} />);
  fireEvent.change(screen.getByLabelText("Tone"), { target: { value: "Bleak" } });
  // Draft, then Idea again, inside the delay.
  act(() => leave.toggle?.());
  await act(() => vi.advanceTimersByTimeAsync(0));
  act(() => leave.toggle?.());
  expect((screen.getByLabelText("Tone") as HTMLInputElement).value).toBe("Bleak");
  held = false;
  release();
  fireEvent.change(screen.getByLabelText("Genre"), { target: { value: "Noir" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(saves().at(-1)?.args.input).toMatchObject({ style: { tone: "Bleak", genre: "Noir" } });
  expect((screen.getByLabelText("Tone") as HTMLInputElement).value).toBe("Bleak");
});
