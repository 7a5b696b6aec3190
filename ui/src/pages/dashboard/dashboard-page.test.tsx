import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { notify } from "../../components/notifications";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Project } from "../../core/records/projects";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../../test/fake-core";
import { projectRecord, quickIdeaRecord } from "../../test/project-fixtures";
import { installResizeObserver, renderRouted } from "../../test/render-routed";

let core: FakeCore;
vi.mock("../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
const { DashboardPage } = await import("./dashboard-page");
const { ProjectEditorPage } = await import("../project/project-editor");
// Loaded ahead, so the lazy import dialog's first opening waits on nothing but the page.
await import("./import/import-dialog");
const { NotificationArea } = await import("../../components/notifications");

// Three books of one series listed newest first, and one book on its own.
const books: Project[] = [
  projectRecord({ id: "c", title: "The Third Tide", seriesId: "a", createdAt: "2026-03-01T00:00:00.000Z" }),
  projectRecord({ id: "solo", title: "Winter Ledger", idea: "Smugglers cross the frozen bay" }),
  projectRecord({ id: "a", title: "The First Tide", seriesId: "a", createdAt: "2026-01-01T00:00:00.000Z" }),
  projectRecord({ id: "b", title: "The Second Tide", seriesId: "a", createdAt: "2026-02-01T00:00:00.000Z" }),
];

let trashed: Set<string>;
beforeEach(() => {
  installResizeObserver();
  trashed = new Set();
  core = fakeCore({
    list_projects: () => books.filter((b) => !trashed.has(b.id)),
    list_quick_ideas: [],
    delete_project: ({ id }: Record<string, unknown>) => {
      trashed.add(id as string);
      return null;
    },
    restore_project: ({ id }: Record<string, unknown>) => {
      trashed.delete(id as string);
      return books.find((b) => b.id === id);
    },
  });
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
  vi.restoreAllMocks();
});

function show() {
  return renderRouted(
    <>
      <DashboardPage />
      <NotificationArea />
    </>,
  );
}
const cardTitles = () => screen.queryAllByTestId("project-card").map((card) => within(card).getAllByRole("button")[0].textContent);
const cardOf = (title: string) => screen.getAllByTestId("project-card").find((card) => card.textContent?.includes(title))!;
const search = (text: string) => fireEvent.change(screen.getByRole("searchbox", { name: "Search projects" }), { target: { value: text } });
async function chooseAction(title: string, item: string) {
  const trigger = screen.getByRole("button", { name: `Actions for ${title}` });
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(await screen.findByRole("menuitem", { name: item }));
}

describe("DashboardPage", () => {
  test("no projects: the empty card and no search field", async () => {
    core.answers.set("list_projects", []);
    show();
    expect(await screen.findByText("No projects yet")).toBeTruthy();
    expect(screen.queryByRole("searchbox")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Create Your First Project" }));
    expect(await screen.findByText("Create New Project")).toBeTruthy();
  });

  test("series books show their place over the whole list, also while a search hides the others", async () => {
    show();
    await screen.findAllByTestId("project-card");
    expect(cardTitles()).toEqual(["The Third Tide", "Winter Ledger", "The First Tide", "The Second Tide"]);
    expect(within(cardOf("The First Tide")).getByTestId("series-position").textContent).toBe("Book 1 of 3");
    expect(within(cardOf("The Third Tide")).getByTestId("series-position").textContent).toBe("Book 3 of 3");
    expect(within(cardOf("Winter Ledger")).queryByTestId("series-badge")).toBeNull();

    search("second");
    expect(cardTitles()).toEqual(["The Second Tide"]);
    expect(screen.getByTestId("series-position").textContent).toBe("Book 2 of 3");
    search("FROZEN");
    expect(cardTitles()).toEqual(["Winter Ledger"]);
    search("  ");
    expect(cardTitles()).toHaveLength(4);
    search("dragon");
    expect(screen.getByText("No projects matching “dragon”")).toBeTruthy();
  });

  test("Delete trashes at once and its notice's Undo restores the book", async () => {
    show();
    await screen.findAllByTestId("project-card");
    await chooseAction("Winter Ledger", "Delete");
    await waitFor(() => expect(cardTitles()).not.toContain("Winter Ledger"));
    expect(screen.getByTestId("location").textContent).toBe("/"); // the menu click did not open the card
    expect(await screen.findByText("Moved to trash")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(cardTitles()).toContain("Winter Ledger"));
    expect(core.calls.filter((c) => c.command !== "list_projects" && c.command !== "list_quick_ideas")).toEqual([
      { command: "delete_project", args: { id: "solo" } },
      { command: "restore_project", args: { id: "solo" } },
    ]);
  });

  test("leaving a series asks first; declining calls nothing, a refusal shows the core's text", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    vi.spyOn(console, "error").mockImplementation(() => {});
    core.answers.set("leave_series", new Failure("Project is not part of a series"));
    show();
    await screen.findAllByTestId("project-card");
    await chooseAction("The Second Tide", "Leave series");
    expect(confirm).toHaveBeenCalledWith(
      'Leave the series? "The Second Tide" will get its own private copy of every shared character, worldbuilding item, and consistency rule. The other books in the series will not be affected.',
    );
    expect(core.calls.some((c) => c.command === "leave_series")).toBe(false);
    confirm.mockReturnValue(true);
    // The declined choice closes the menu first; it is then opened afresh.
    await waitFor(() => expect(screen.queryByRole("menuitem")).toBeNull());
    await chooseAction("The Second Tide", "Leave series");
    expect(await screen.findByText("Failed to leave series: Project is not part of a series")).toBeTruthy();
    expect(core.calls.filter((c) => c.command === "leave_series")).toEqual([
      { command: "leave_series", args: { projectId: "b" } },
    ]);
    // A book outside every series has no such action.
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    fireEvent.keyDown(screen.getByRole("button", { name: "Actions for Winter Ledger" }), { key: "Enter" });
    await screen.findByRole("menuitem", { name: "Delete" });
    expect(screen.queryByRole("menuitem", { name: "Leave series" })).toBeNull();
  });

  test("the ideas panel counts every waiting idea, lists ten, and drops a triaged one", async () => {
    const waiting = Array.from({ length: 12 }, (_, i) => quickIdeaRecord({ id: `w${i}`, content: `waiting ${i}`, ideaType: "scene" }));
    core.answers.set("list_quick_ideas", [...waiting, quickIdeaRecord({ id: "done", content: "done already", triaged: true })]);
    core.answers.set("update_quick_idea", ({ id }: Record<string, unknown>) => ({ ...waiting.find((w) => w.id === id), triaged: true }));
    show();
    expect((await screen.findByTestId("ideas-count")).textContent).toBe("12");
    expect(screen.getAllByTestId("captured-idea")).toHaveLength(10);
    expect(screen.queryByText("done already")).toBeNull();
    expect(within(screen.getAllByTestId("captured-idea")[0]).getByText("Scene")).toBeTruthy();
    await act(async () => fireEvent.click(within(screen.getAllByTestId("captured-idea")[0]).getByRole("button", { name: "Mark as triaged: waiting 0" })));
    expect(screen.getByTestId("ideas-count").textContent).toBe("11");
    expect(screen.getAllByTestId("captured-idea")).toHaveLength(10);
    expect(screen.queryByText("waiting 0")).toBeNull();
    expect(core.calls.find((c) => c.command === "update_quick_idea")?.args).toEqual({ id: "w0", input: { triaged: true } });
  });

  test("an idea row's buttons name their idea; a long idea is cut, and a right-to-left one reads in its direction", async () => {
    const pasted = "word ".repeat(200_000);
    core.answers.set("list_quick_ideas", [
      quickIdeaRecord({ id: "long", content: pasted }),
      quickIdeaRecord({ id: "rtl", content: "فكرة عن  البحر\nوالريح" }),
    ]);
    show();
    const [longRow, rtlRow] = await screen.findAllByTestId("captured-idea");
    const longText = longRow.querySelector("p")!;
    expect(longText.textContent!.length).toBeLessThan(1100);
    expect(longText.textContent!.endsWith("…")).toBe(true);
    expect(longText.className).toContain("line-clamp");
    const names = within(longRow).getAllByRole("button").map((b) => b.getAttribute("aria-label")!);
    expect(names.map((n) => n.split(":")[0])).toEqual(["Mark as triaged", "Delete"]);
    expect(names.every((n) => n.length < 90 && n.endsWith("…"))).toBe(true);
    expect(within(rtlRow).getByRole("button", { name: "Delete: فكرة عن البحر والريح" })).toBeTruthy();
    expect(rtlRow.querySelector("p")!.getAttribute("dir")).toBe("auto");
  });

  test.each([
    ["the next card", "The Third Tide", "Winter Ledger"],
    ["the card before, for the last one", "The Second Tide", "The First Tide"],
  ])("deleting a book moves the focus to %s", async (_case, deleted, focused) => {
    show();
    await screen.findAllByTestId("project-card");
    await act(async () => chooseAction(deleted, "Delete"));
    await waitFor(() => expect(cardTitles()).not.toContain(deleted));
    await waitFor(() => expect(document.activeElement?.textContent).toBe(focused));
  });

  test.each([
    ["the next row's", 0, "Mark as triaged: two"],
    ["the row before's, for the last one", 1, "Mark as triaged: one"],
  ])("triaging an idea moves the focus to %s button", async (_case, row, name) => {
    core.answers.set("list_quick_ideas", [
      quickIdeaRecord({ id: "one", content: "one" }),
      quickIdeaRecord({ id: "two", content: "two" }),
    ]);
    core.answers.set("update_quick_idea", () => null);
    show();
    const rows = await screen.findAllByTestId("captured-idea");
    const button = within(rows[row]).getAllByRole("button")[0];
    button.focus();
    await act(async () => fireEvent.click(button));
    await waitFor(() => expect(document.activeElement?.getAttribute("aria-label")).toBe(name));
  });

  test("triaging the last idea moves the focus to the page's heading", async () => {
    core.answers.set("list_quick_ideas", [quickIdeaRecord({ id: "only", content: "only" })]);
    core.answers.set("delete_quick_idea", () => null);
    show();
    const button = await screen.findByRole("button", { name: "Delete: only" });
    button.focus();
    await act(async () => fireEvent.click(button));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("heading", { name: "Your Projects" })));
  });

  test("Import and the New Project dialog's import choice open the import dialog; closing it reads the list again", async () => {
    show();
    await screen.findByText("Winter Ledger");
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    const dialog = await screen.findByRole("dialog", { name: "Import Manuscript" }, { timeout: 5000 });
    expect(within(dialog).getByRole("button", { name: "Choose a file to import: .docx, .md, .txt, or .json" })).toBeTruthy();
    const listed = core.calls.filter((c) => c.command === "list_projects").length;
    fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(core.calls.filter((c) => c.command === "list_projects").length).toBe(listed + 1));

    fireEvent.click(screen.getByRole("button", { name: "New Project" }));
    fireEvent.click(screen.getByRole("button", { name: /^Import/ }));
    await screen.findByRole("dialog", { name: "Import Manuscript" }, { timeout: 5000 });
    expect(screen.queryByRole("dialog", { name: "Create New Project" })).toBeNull();
  });

  test("a failed project list logs and notifies; a failed idea list only logs", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    core.answers.set("list_projects", new Failure("poisoned lock: another task failed inside"));
    core.answers.set("list_quick_ideas", new Failure("no such table: quick_ideas"));
    show();
    expect(await screen.findByText("Failed to load projects")).toBeTruthy();
    expect(screen.getByText("No projects yet")).toBeTruthy();
    expect(errors).toHaveBeenCalledWith("Failed to load projects:", "poisoned lock: another task failed inside");
    expect(errors).toHaveBeenCalledWith("Failed to load ideas:", "no such table: quick_ideas");
    expect(screen.queryByText("Captured Ideas")).toBeNull();
  });

  test("Ctrl+N opens New Project and Ctrl+, goes to the settings", async () => {
    show();
    await screen.findAllByTestId("project-card");
    fireEvent.keyDown(document.body, { key: "n", ctrlKey: true });
    expect(await screen.findByText("Create New Project")).toBeTruthy();
    fireEvent.keyDown(document.body, { key: "Escape" });
    fireEvent.keyDown(document.body, { key: ",", ctrlKey: true });
    expect(screen.getByTestId("location").textContent).toBe("/settings");
  });

  test("a title typed just before going back shows on its card once its save has answered", async () => {
    let stored = books;
    let answer: () => void = () => undefined;
    core.answers.set("list_projects", () => stored);
    core.answers.set("get_project", ({ id }: Record<string, unknown>) => stored.find((b) => b.id === id));
    core.answers.set("list_chapters", []);
    core.answers.set("get_settings", settingsRecord());
    // The save reaches the core only when the test lets it.
    core.answers.set(
      "update_project",
      ({ id, input }: Record<string, unknown>) =>
        new Promise((resolve) => {
          answer = () => {
            stored = stored.map((b) => (b.id === id ? { ...b, ...(input as Partial<Project>) } : b));
            resolve(stored.find((b) => b.id === id));
          };
        }),
    );
    render(
      <MemoryRouter initialEntries={["/project/solo?tab=idea"]}>
        <Routes>
          <Route path="/" element={<DashboardPage />} />
          <Route path="/project/:id" element={<ProjectEditorPage />} />
        </Routes>
      </MemoryRouter>,
    );
    fireEvent.change(await screen.findByLabelText("Project Title", {}, { timeout: 5000 }), { target: { value: "Winter Ledger, Revised" } });
    fireEvent.click(screen.getByRole("button", { name: "Back to dashboard" }));
    await screen.findByTestId("dashboard-page");
    await waitFor(() => expect(core.calls.some((c) => c.command === "update_project")).toBe(true));
    act(() => answer());
    await waitFor(() => expect(cardTitles()).toContain("Winter Ledger, Revised"));
    expect(cardTitles()).not.toContain("Winter Ledger");
  });
});
