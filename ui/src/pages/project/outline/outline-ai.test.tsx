// The Outline tab's model features against a scripted core and a scripted model: the workspace's
// automatic start runs once and only for a book that needs it, a stored batch is reported as done
// even when the re-read fails, and a second generation asks before it replaces anything.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Project } from "../../../core/records/projects";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";

vi.setConfig({ testTimeout: 20_000 });

let core: FakeCore;
const notices: string[] = [];
const runChat = vi.fn<(messages: unknown, options: unknown) => Promise<string>>();
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
vi.mock("../../../components/notifications", () => {
  const push = (text: string) => void notices.push(text);
  return { notify: { message: push, success: push, error: push, dismissAll: () => undefined } };
});
vi.mock("../../../ai", async (original) => ({ ...(await original<typeof import("../../../ai")>()), runChat: (m: unknown, o: unknown) => runChat(m, o) }));
const { OutlineTab } = await import("./outline-tab");

const ANSWER = JSON.stringify({ acts: [{ title: "One", scenes: [{ title: "Gale" }] }, { title: "Two" }], characters: [{ name: "Mara" }] });

let stored: Project;
beforeEach(() => {
  notices.length = 0;
  runChat.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  stored = projectRecord({ id: "p1", idea: "A keeper's last winter.", outline: null });
  core = fakeCore({
    get_project: () => stored,
    update_project: ({ input }: Record<string, unknown>) => {
      stored = { ...stored, outline: (input as { outline: unknown }).outline };
      return stored;
    },
    populate_outline_batch: ({ input }: Record<string, unknown>) => {
      const batch = input as { outline: unknown; characters: unknown[]; worldElements: unknown[]; consistencyItems: unknown[] };
      stored = { ...stored, outline: batch.outline };
      return { characterCount: batch.characters.length, worldbuildingCount: batch.worldElements.length, consistencyCount: batch.consistencyItems.length };
    },
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount(held: Project, autoGenerate: boolean) {
  const completed = vi.fn();
  let current = held;
  const tab = () => (
    <OutlineTab projectId={current.id} project={current} onProjectUpdate={onUpdate} autoGenerate={autoGenerate} onGenerationComplete={completed} />
  );
  const view = render(tab());
  function onUpdate(record: Project) {
    current = record;
    view.rerender(tab());
  }
  return { completed, view, rerender: () => view.rerender(tab()) };
}

const batches = () => core.calls.filter((c) => c.command === "populate_outline_batch");

test("the automatic start runs once per mounting, stores the batch and says it is done", async () => {
  runChat.mockResolvedValue(ANSWER);
  const { completed, rerender } = mount(stored, true);
  await waitFor(() => expect(completed).toHaveBeenCalledTimes(1));
  expect(runChat).toHaveBeenCalledTimes(1);
  expect(batches()).toHaveLength(1);
  expect(notices).toContain("Done! Created 1 characters, 0 world elements, and 0 consistency rules.");
  await screen.findByText("Gale");
  expect(screen.getByTestId("outline-counts").textContent).toBe("2 acts, 1 scenes");
  // Emptied again and rendered again, the same mounting does not start a second time.
  stored = { ...stored, outline: { acts: [] } };
  rerender();
  await new Promise((r) => setTimeout(r, 50));
  expect(runChat).toHaveBeenCalledTimes(1);
});

test.each([
  ["the fresh read shows acts the workspace did not have yet", { outline: { acts: [{ title: "Kept", scenes: [] }] } }],
  ["the book has no idea", { idea: "   " }],
])("no automatic start when %s", async (_name, change) => {
  const held = projectRecord({ id: "p1", idea: "A keeper's last winter.", outline: null });
  stored = { ...stored, ...change };
  const { completed } = mount(held, true);
  await waitFor(() => expect(core.calls.some((c) => c.command === "get_project")).toBe(true));
  await new Promise((r) => setTimeout(r, 50));
  expect(runChat).not.toHaveBeenCalled();
  expect(completed).not.toHaveBeenCalled();
});

test("once the batch is stored the generation has worked, even when the book cannot be read again", async () => {
  runChat.mockResolvedValue(ANSWER);
  mount(stored, false);
  await screen.findByText("Start with a Template");
  core.answers.set("get_project", new Failure("database is locked"));
  fireEvent.click(screen.getByRole("button", { name: "Generate with AI" }));
  await waitFor(() => expect(notices).toContain("Done! Created 1 characters, 0 world elements, and 0 consistency rules."));
  expect(notices).not.toContain("Failed to generate outline");
  expect(await screen.findByText("Gale")).toBeTruthy();
});

test("a second generation asks first; declined, nothing is asked of the model", async () => {
  stored = { ...stored, outline: { acts: [{ title: "Mine", scenes: [{ title: "Handmade" }] }] } };
  const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
  mount(stored, false);
  await screen.findByText("Handmade");
  fireEvent.click(screen.getByRole("button", { name: "Generate with AI" }));
  expect(confirm).toHaveBeenCalledWith("Replace the current outline? Characters, world elements and rules will be added again.");
  expect(runChat).not.toHaveBeenCalled();
  expect(batches()).toHaveLength(0);
});

test("while the arc is analysed the outline takes no edit, and the result lands on the scenes", async () => {
  stored = { ...stored, outline: { acts: [{ title: "Mine", scenes: [{ title: "Handmade" }, { title: "Second" }] }] } };
  let answer: (text: string) => void = () => undefined;
  runChat.mockReturnValue(new Promise<string>((resolve) => (answer = resolve)));
  core.answers.set("list_chapters", []);
  mount(stored, false);
  await screen.findByText("Handmade");
  fireEvent.click(screen.getByRole("button", { name: "Analyze with AI" }));
  await screen.findByText("Analyzing emotional arc...");
  expect((screen.getByRole("button", { name: "Add Act" }) as HTMLButtonElement).disabled).toBe(true);
  expect(screen.getAllByRole("button", { name: "Delete scene" })[0].matches(":disabled")).toBe(true);
  // A click on a scene's delete changes nothing meanwhile.
  fireEvent.click(screen.getAllByRole("button", { name: "Delete scene" })[0]);
  answer('[{"emotion":"joy","intensity":3}]');
  await waitFor(() => expect(notices).toContain("Emotional arc analyzed"));
  expect((stored.outline as { acts: Array<{ scenes: unknown[] }> }).acts[0].scenes).toEqual([
    { title: "Handmade", emotionalTarget: "joy", emotionalIntensity: 3 },
    { title: "Second" },
  ]);
  expect((screen.getByRole("button", { name: "Add Act" }) as HTMLButtonElement).disabled).toBe(false);
});
