import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { notify } from "../components/notifications";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, Failure, type FakeCore } from "../test/fake-core";
import { projectRecord, quickIdeaRecord } from "../test/project-fixtures";
import { renderRouted } from "../test/render-routed";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { QuickCapture } = await import("./quick-capture");
const { NotificationArea } = await import("../components/notifications");

beforeEach(() => {
  core = fakeCore({
    list_projects: [projectRecord({ id: "p1", title: "Salt Road" }), projectRecord({ id: "p2", title: "Glass Orchard" })],
    create_quick_idea: (args: Record<string, unknown>) => quickIdeaRecord({ id: "i1", ...(args.input as object) }),
  });
  renderRouted(
    <>
      <input aria-label="elsewhere" />
      <QuickCapture />
      <NotificationArea />
    </>,
  );
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
});

const shortcut = (target: Element = document.body) =>
  fireEvent.keyDown(target, { key: "Q", ctrlKey: true, shiftKey: true });
const ideaField = () => screen.getByPlaceholderText("Jot down your idea...") as HTMLTextAreaElement;
const captureButton = () => screen.getByRole("button", { name: "Capture (Ctrl+Enter)" });
const created = () => core.calls.filter((c) => c.command === "create_quick_idea").map((c) => c.args.input);

describe("QuickCapture", () => {
  test("Ctrl+Shift+Q opens the dialog, but not from a text field; the button works everywhere", async () => {
    shortcut(screen.getByLabelText("elsewhere"));
    expect(screen.queryByText("Quick Capture", { selector: "h2" })).toBeNull();
    shortcut();
    await screen.findByRole("dialog");
    expect(document.activeElement).toBe(ideaField());
    // Each opening asks for the projects again.
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "Quick Capture" }));
    await screen.findByRole("dialog");
    expect(core.calls.map((c) => c.command)).toEqual(["list_projects", "list_projects"]);
  });

  test.each([
    ["a double click on Capture", () => {
      fireEvent.click(captureButton());
      fireEvent.click(captureButton());
    }],
    ["Ctrl+Enter pressed twice", (field: HTMLTextAreaElement) => {
      fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
      fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
    }],
  ])("%s while the idea is being stored stores it once", async (_case, twice) => {
    let answer!: () => void;
    core.answers.set(
      "create_quick_idea",
      () => new Promise((resolve) => (answer = () => resolve(quickIdeaRecord({ id: "i2", content: "once" })))),
    );
    shortcut();
    await screen.findByRole("dialog");
    fireEvent.change(ideaField(), { target: { value: "once" } });
    twice(ideaField());
    expect(captureButton()).toHaveProperty("disabled", true);
    await act(async () => answer());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(created()).toEqual([{ content: "once", ideaType: "general" }]);
  });

  test("Ctrl+Enter again after the idea is stored, before the dialog has closed, stores nothing more", async () => {
    let answer!: () => void;
    core.answers.set(
      "create_quick_idea",
      () => new Promise((resolve) => (answer = () => resolve(quickIdeaRecord({ id: "i3", content: "once" })))),
    );
    shortcut();
    await screen.findByRole("dialog");
    fireEvent.change(ideaField(), { target: { value: "once" } });
    const field = ideaField();
    fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
    // The store ends outside a render: the dialog still shows the idea when the key comes again.
    answer();
    for (let i = 0; i < 5; i++) await Promise.resolve();
    fireEvent.keyDown(field, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(created()).toEqual([{ content: "once", ideaType: "general" }]);
  });

  test("a blank idea cannot be captured, neither by the button nor by Ctrl+Enter", async () => {
    shortcut();
    await screen.findByRole("dialog");
    fireEvent.change(ideaField(), { target: { value: " \n  " } });
    expect(captureButton()).toHaveProperty("disabled", true);
    fireEvent.keyDown(ideaField(), { key: "Enter", ctrlKey: true });
    expect(created()).toEqual([]);
  });

  test("captures the trimmed text without a project; success empties the text and the type but keeps the project", async () => {
    shortcut();
    await screen.findByRole("dialog");
    fireEvent.change(ideaField(), { target: { value: "\n  the lighthouse keeps a second log  \n" } });
    fireEvent.change(screen.getByLabelText("Idea type"), { target: { value: "scene" } });
    fireEvent.keyDown(ideaField(), { key: "Enter", ctrlKey: true });
    expect(await screen.findByText("Idea captured!")).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(created()).toEqual([{ content: "the lighthouse keeps a second log", ideaType: "scene" }]);

    fireEvent.click(screen.getByRole("button", { name: "Quick Capture" }));
    await screen.findByRole("option", { name: "Glass Orchard" });
    expect(ideaField().value).toBe("");
    expect((screen.getByLabelText("Idea type") as HTMLSelectElement).value).toBe("general");
    fireEvent.change(screen.getByLabelText("Project"), { target: { value: "p2" } });
    fireEvent.change(ideaField(), { target: { value: "b" } });
    fireEvent.click(captureButton());
    await waitFor(() => expect(created()).toHaveLength(2));
    expect(created()[1]).toEqual({ content: "b", ideaType: "general", projectId: "p2" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Quick Capture" }));
    await screen.findByRole("option", { name: "Glass Orchard" });
    expect((screen.getByLabelText("Project") as HTMLSelectElement).value).toBe("p2");
  });

  test("closing keeps the text; a failed capture keeps the dialog open with its text", async () => {
    core.answers.set("create_quick_idea", new Failure("CHECK constraint failed: idea_type"));
    core.answers.set("list_projects", new Failure("poisoned lock: another task failed inside"));
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    shortcut();
    await screen.findByRole("dialog");
    fireEvent.change(ideaField(), { target: { value: "kept" } });
    fireEvent.keyDown(ideaField(), { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    shortcut();
    await screen.findByRole("dialog");
    expect(ideaField().value).toBe("kept");
    expect(screen.getAllByRole("option").map((o) => o.textContent).slice(-1)).toEqual(["No project"]);
    await act(async () => fireEvent.click(captureButton()));
    expect(await screen.findByText("Failed to save idea")).toBeTruthy();
    expect(errors).toHaveBeenCalledWith("Failed to capture idea:", "CHECK constraint failed: idea_type");
    expect(errors).toHaveBeenCalledWith("Failed to load projects:", "poisoned lock: another task failed inside");
    expect(ideaField().value).toBe("kept");
    errors.mockRestore();
  });
});
