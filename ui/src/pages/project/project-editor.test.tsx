import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../../test/fake-core";
import { chapterRecord, projectRecord } from "../../test/project-fixtures";
import { installResizeObserver } from "../../test/render-routed";

let core: FakeCore;
vi.mock("../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
const { ProjectEditorPage } = await import("./project-editor");

function Probe() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <output data-testid="location">{location.pathname + location.search}</output>
      <button type="button" onClick={() => navigate("/project/p2")}>
        go p2
      </button>
    </>
  );
}

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/project/:id" element={<ProjectEditorPage />} />
        <Route path="/" element={<p>dashboard</p>} />
        <Route path="/settings" element={<p>settings</p>} />
      </Routes>
      <Probe />
    </MemoryRouter>,
  );
}

const activeTab = () => screen.getAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.getAttribute("aria-label");

beforeEach(() => {
  installResizeObserver();
  core = fakeCore({
    get_project: ({ id }: Record<string, unknown>) => projectRecord({ id: id as string, title: `Book ${id as string}` }),
    list_chapters: [],
    list_characters: [],
    get_settings: settingsRecord(),
  });
});
afterEach(cleanup);

describe("the first tab", () => {
  test.each<[string, Record<string, unknown>, string]>([
    ["an empty book opens on Idea", {}, "Idea"],
    ["a book with a chapter stays on Draft", { list_chapters: [chapterRecord({ id: "c1" })] }, "Draft"],
    ["a book with a character stays on Draft", { list_characters: [{ id: "x" }] }, "Draft"],
    [
      "a book with outline acts stays on Draft",
      { get_project: projectRecord({ id: "p1", outline: { acts: [{ title: "I" }] } }) },
      "Draft",
    ],
    ["failed lists count as empty", { list_chapters: new Failure("boom"), list_characters: new Failure("boom") }, "Idea"],
  ])("%s", async (_name, answers, tab) => {
    for (const [command, answer] of Object.entries(answers)) core.answers.set(command, answer);
    renderAt("/project/p1");
    await screen.findByTestId("project-title");
    await waitFor(() => expect(core.calls.map((c) => c.command)).toContain("list_characters"));
    await waitFor(() => expect(activeTab()).toBe(tab));
  });

  test("a tab parameter wins and skips the check", async () => {
    renderAt("/project/p1?tab=sessions");
    await screen.findByTestId("project-title");
    expect(activeTab()).toBe("Sessions");
    expect(core.calls.filter((c) => c.command === "list_characters")).toHaveLength(0);
  });
});

test("a book that cannot be read goes back to the dashboard", async () => {
  core.answers.set("get_project", new Failure("Query returned no rows"));
  const log = vi.spyOn(console, "error").mockImplementation(() => {});
  renderAt("/project/nope");
  await screen.findByText("dashboard");
  expect(log).toHaveBeenCalledWith("Failed to load project:", "Query returned no rows");
  log.mockRestore();
});

test("hotkeys pick tabs, not inside text fields; Review and Sessions have none", async () => {
  renderAt("/project/p1?tab=draft");
  await screen.findByTestId("project-title");
  fireEvent.keyDown(document.body, { key: "9", ctrlKey: true });
  expect(activeTab()).toBe("Timeline");
  fireEvent.keyDown(document.body, { key: "0", ctrlKey: true });
  expect(activeTab()).toBe("Exports");
  fireEvent.keyDown(document.body, { key: "3", ctrlKey: true });
  expect(activeTab()).toBe("Characters");
  const field = document.createElement("input");
  document.body.append(field);
  fireEvent.keyDown(field, { key: "1", ctrlKey: true });
  expect(activeTab()).toBe("Characters");
  field.remove();
  fireEvent.keyDown(document.body, { key: ",", ctrlKey: true });
  await screen.findByText("settings");
});

test("another book opened from inside keeps the tab and does not check again", async () => {
  renderAt("/project/p1");
  await screen.findByTestId("project-title");
  await waitFor(() => expect(activeTab()).toBe("Idea"));
  fireEvent.mouseDown(screen.getByRole("tab", { name: "Outline" }));
  expect(activeTab()).toBe("Outline");
  await act(async () => fireEvent.click(screen.getByText("go p2")));
  await waitFor(() => expect(screen.getByTestId("project-title").textContent).toBe("Book p2"));
  expect(activeTab()).toBe("Outline");
  expect(core.calls.filter((c) => c.command === "list_characters")).toHaveLength(1);
});

test("the import greeting opens once with its counts and leaves the address", async () => {
  renderAt(`/project/p1?tab=draft&from=scrivener&stats=${encodeURIComponent('{"chapters":1,"characters":4}')}`);
  await screen.findByText("Welcome to Tallowind");
  expect(screen.getByText("1 chapter")).toBeTruthy();
  expect(screen.getByText("4 characters")).toBeTruthy();
  expect(screen.getByTestId("location").textContent).toBe("/project/p1?tab=draft");
});

test("the Review tab shows its own screen, not a placeholder", async () => {
  renderAt("/project/p1?tab=review");
  // The screen is fetched the first time its tab is shown; its charts take a moment to load.
  expect(await screen.findByTestId("review-tab", {}, { timeout: 15000 })).toBeTruthy();
  expect(screen.queryByTestId("tab-review-placeholder")).toBeNull();
});
