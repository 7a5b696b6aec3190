import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { ConsistencyItem } from "../../../core/records/consistency-items";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";
import { chapterRecord } from "../../../test/project-fixtures";

let core: FakeCore;
const chat = vi.fn<(messages: unknown, options: unknown) => Promise<string>>();
const notify = { message: vi.fn(), info: vi.fn(), success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismissAll: vi.fn() };
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
vi.mock("../../../components/notifications", () => ({ notify }));
vi.mock("../../../ai", async (original) => ({ ...(await original<typeof import("../../../ai")>()), runChat: (m: unknown, o: unknown) => chat(m, o) }));
const { ConsistencyTab } = await import("./consistency-tab");

const item = (id: string, title: string, overrides: Partial<ConsistencyItem> = {}): ConsistencyItem => ({
  id,
  projectId: "p1",
  category: "CHARACTER",
  title,
  content: "text",
  reference: "Character profile",
  seriesId: null,
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  ...overrides,
});
const elara = { id: "c1", payload: { coreInfo: { fullName: "Elara", age: "25" } } };
const writes = () => core.calls.filter((c) => /^(create|update|delete)_/.test(c.command));

/** A core holding stored rules that the create command adds to. */
function bookCore(stored: ConsistencyItem[], extra: Record<string, unknown> = {}) {
  const rules = [...stored];
  return fakeCore({
    list_consistency_items: () => [...rules],
    create_consistency_item: ({ input }: Record<string, unknown>) => {
      const { title } = input as { title: string };
      const created = item(`new-${rules.length}`, title);
      rules.push(created);
      return created;
    },
    update_consistency_item: ({ id }: Record<string, unknown>) => rules.find((r) => r.id === id),
    list_characters: [elara, { id: "c2", payload: { coreInfo: { fullName: "Tom" } } }],
    list_worldbuilding_items: [],
    list_relationships: [],
    list_chapters: [],
    get_consistency_dismissals: [],
    ...extra,
  });
}

beforeEach(() => {
  chat.mockReset();
  for (const spy of Object.values(notify)) spy.mockReset();
});
afterEach(cleanup);

test("a first visit to a book with characters and no rules syncs them without a click", async () => {
  core = bookCore([]);
  render(<ConsistencyTab projectId="p1" />);
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("Sync complete — 2 new rules"));
  expect(writes().map((c) => (c.args.input as { title: string }).title)).toEqual(["Elara", "Tom"]);
  await screen.findByText(/2 total items tracked\./);
});

test("a failed load of the rules never starts the automatic sync", async () => {
  core = bookCore([], { list_consistency_items: new Failure("disk I/O error") });
  render(<ConsistencyTab projectId="p1" />);
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Failed to load consistency items"));
  await act(() => new Promise((r) => setTimeout(r, 20)));
  expect(core.calls.some((c) => c.command === "list_characters")).toBe(false);
  expect(writes()).toEqual([]);
});

test("a sync whose rule load fails writes nothing", async () => {
  let loads = 0;
  core = bookCore([item("r1", "Elara")], {
    list_consistency_items: () => (++loads === 1 ? [item("r1", "Elara")] : new Failure("database is locked")),
  });
  render(<ConsistencyTab projectId="p1" />);
  await screen.findByText("Elara");
  fireEvent.click(screen.getByRole("button", { name: "Sync from Project" }));
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Failed to sync from project data"));
  expect(writes()).toEqual([]);
  expect((screen.getByRole("button", { name: "Sync from Project" }) as HTMLButtonElement).disabled).toBe(false);
});

test("a sync with nothing to change writes nothing and says so", async () => {
  core = bookCore([item("r1", "Elara", { content: "Age: 25" }), item("r2", "Tom", { content: "(No additional details yet — open the Characters tab to flesh this character out.)" })]);
  render(<ConsistencyTab projectId="p1" />);
  await screen.findByText("Tom");
  fireEvent.click(screen.getByRole("button", { name: "Sync from Project" }));
  await waitFor(() => expect(notify.info).toHaveBeenCalledWith("Everything is already in sync — no changes needed"));
  expect(writes()).toEqual([]);
});

test("a scan of a book the writer has left shows nothing in the book now open", async () => {
  let answer!: (text: string) => void;
  chat.mockImplementation(() => new Promise<string>((resolve) => (answer = resolve)));
  core = bookCore([item("r1", "Elara")], {
    list_chapters: ({ projectId }: Record<string, unknown>) => [chapterRecord({ id: `${String(projectId)}-ch`, projectId: String(projectId), content: "Gregor came." })],
  });
  const view = render(<ConsistencyTab projectId="p1" />);
  await screen.findByText("Elara");
  fireEvent.click(screen.getByRole("button", { name: "Scan All" }));
  await waitFor(() => expect(chat).toHaveBeenCalledTimes(1));
  view.rerender(<ConsistencyTab projectId="p2" />);
  await act(async () => answer('{"entities":[{"name":"Gregor","type":"person","count":3}]}'));
  await act(() => new Promise((r) => setTimeout(r, 20)));
  expect(screen.queryByTestId("scan-panel")).toBeNull();
  expect((screen.getByRole("button", { name: "Scan All" }) as HTMLButtonElement).disabled).toBe(false);
});

async function scanWithMismatch(extra: Record<string, unknown>) {
  chat.mockResolvedValueOnce('{"entities":[{"name":"Elara","type":"person","count":1,"attributes":{"age":"30"}}]}');
  core = bookCore([item("r1", "Elara")], {
    list_characters: [elara],
    list_chapters: [chapterRecord({ id: "ch1", title: "One", content: "Elara is 30." })],
    get_chapter: chapterRecord({ id: "ch1", title: "One", content: "Elara is 30." }),
    update_consistency_dismissals: ["attr_mismatch:c1:age"],
    ...extra,
  });
  render(<ConsistencyTab projectId="p1" />);
  await screen.findByText("Elara");
  fireEvent.click(screen.getByRole("button", { name: "Scan All" }));
  await screen.findByText("Elara's age differs from canonical");
}

test("a fix whose snapshot fails leaves the chapter alone", async () => {
  await scanWithMismatch({ create_chapter_snapshot: new Failure("disk full"), update_chapter: null });
  chat.mockResolvedValueOnce("Elara is 25.");
  fireEvent.click(screen.getByRole("button", { name: "Fix" }));
  fireEvent.click(await screen.findByRole("button", { name: "Apply Fix" }));
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Failed to apply fix", expect.anything()));
  expect(core.calls.some((c) => c.command === "update_chapter")).toBe(false);
  expect((screen.getByRole("button", { name: "Apply Fix" }) as HTMLButtonElement).disabled).toBe(false);
});

test("an applied fix snapshots the chapter, then stores the new text and takes the finding off", async () => {
  await scanWithMismatch({ create_chapter_snapshot: {}, update_chapter: {} });
  chat.mockResolvedValueOnce("```\nElara is 25.\n```");
  fireEvent.click(screen.getByRole("button", { name: "Fix" }));
  await screen.findByTestId("fix-revised");
  expect(screen.getByTestId("fix-original").textContent).toBe("Elara is 30.");
  expect(screen.getByTestId("fix-revised").textContent).toBe("Elara is 25.");
  fireEvent.click(screen.getByRole("button", { name: "Apply Fix" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith('Fixed contradiction in "One"'));
  const stored = core.calls.filter((c) => c.command === "create_chapter_snapshot" || c.command === "update_chapter");
  expect(stored).toEqual([
    { command: "create_chapter_snapshot", args: { input: { chapterId: "ch1", content: "Elara is 30.", label: "before consistency fix" } } },
    { command: "update_chapter", args: { id: "ch1", input: { content: "Elara is 25." } } },
  ]);
  await screen.findByText("All clear!");
  expect(screen.getByText(/^No contradictions found! Scanned at/)).toBeTruthy();
});

test("a fix answered while the writer types a new rule shows without taking the focus from the rule", async () => {
  await scanWithMismatch({});
  let answer!: (text: string) => void;
  chat.mockImplementationOnce(() => new Promise<string>((resolve) => (answer = resolve)));
  fireEvent.click(screen.getByRole("button", { name: "Fix" }));
  await waitFor(() => expect(chat).toHaveBeenCalledTimes(2));
  fireEvent.click(screen.getAllByRole("button", { name: "Add Rule" })[0]);
  const title = screen.getByLabelText("Title");
  title.focus();
  fireEvent.change(title, { target: { value: "Elara's eyes" } });
  await act(async () => answer("Elara is 25."));
  await screen.findByRole("dialog", { name: "Fix Consistency Contradiction" });
  expect(document.activeElement).toBe(title);
  expect(title).toHaveProperty("value", "Elara's eyes");
});

test("a dismissal that cannot be stored puts the card back and says so", async () => {
  await scanWithMismatch({ update_consistency_dismissals: new Failure("database is locked") });
  fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Couldn't save dismissal — it'll come back on the next scan"));
  expect(screen.getByText("Elara's age differs from canonical")).toBeTruthy();
});

test("the rule dialog: spaces are no title, a new rule takes the selected category, an edit never sends one", async () => {
  core = bookCore([item("r1", "Elara", { reference: "Chapter 1" })]);
  render(<ConsistencyTab projectId="p1" />);
  await screen.findByText("Elara");

  fireEvent.mouseDown(screen.getByRole("tab", { name: /Locations/ }));
  fireEvent.click(screen.getAllByRole("button", { name: "Add Rule" })[0]);
  fireEvent.change(screen.getByLabelText("Title"), { target: { value: "   " } });
  fireEvent.change(screen.getByLabelText("Rule / Content"), { target: { value: "Always foggy" } });
  const create = screen.getByRole("button", { name: "Create Rule" }) as HTMLButtonElement;
  expect(create.disabled).toBe(true);
  fireEvent.change(screen.getByLabelText("Title"), { target: { value: " Ravenhold " } });
  fireEvent.click(create);
  await waitFor(() => expect(core.calls.some((c) => c.command === "create_consistency_item")).toBe(true));
  expect(core.calls.find((c) => c.command === "create_consistency_item")?.args).toEqual({
    input: { projectId: "p1", category: "LOCATION", title: "Ravenhold", content: "Always foggy" },
  });

  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  fireEvent.mouseDown(screen.getByRole("tab", { name: /Characters/ }));
  fireEvent.click(await screen.findByRole("button", { name: "Edit Elara" }));
  expect((screen.getByLabelText("Reference (optional)") as HTMLInputElement).value).toBe("Chapter 1");
  fireEvent.change(screen.getByLabelText("Reference (optional)"), { target: { value: "" } });
  fireEvent.click(screen.getByRole("button", { name: "Save Changes" }));
  await waitFor(() => expect(core.calls.some((c) => c.command === "update_consistency_item")).toBe(true));
  expect(core.calls.find((c) => c.command === "update_consistency_item")?.args).toEqual({ id: "r1", input: { title: "Elara", content: "text" } });
});
