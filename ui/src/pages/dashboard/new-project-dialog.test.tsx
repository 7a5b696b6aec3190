import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { notify } from "../../components/notifications";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, Failure, type FakeCore } from "../../test/fake-core";
import { projectRecord } from "../../test/project-fixtures";
import { renderRouted } from "../../test/render-routed";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { NewProjectDialog } = await import("./new-project-dialog");
const { NotificationArea } = await import("../../components/notifications");

function Harness({ onOpenImport = () => {} }: { onOpenImport?: (() => void) | null }) {
  return (
    <>
      <NewProjectDialog open onOpenChange={onOpenChange} onOpenImport={onOpenImport ?? undefined} />
      <NotificationArea />
    </>
  );
}
let onOpenChange: ReturnType<typeof vi.fn>;

beforeEach(() => {
  onOpenChange = vi.fn();
  core = fakeCore({ create_project: (args: Record<string, unknown>) => projectRecord({ id: "p1", title: (args.input as { title: string }).title }) });
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
});

const location = () => screen.getByTestId("location").textContent;
const titleField = () => screen.getByPlaceholderText("e.g., The Dragon's Heir");

describe("NewProjectDialog", () => {
  test("the outline step creates with the trimmed title and idea and asks the workspace to generate", async () => {
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start with AI Outline/ }));
    const create = screen.getByRole("button", { name: "Create & Generate Outline" });
    fireEvent.change(titleField(), { target: { value: "  The Heir  " } });
    expect(create).toHaveProperty("disabled", true); // no idea yet
    fireEvent.change(screen.getByLabelText("Story Idea"), { target: { value: "  A dragon's egg hatches.  " } });
    // Enter in the title of the outline step creates nothing.
    fireEvent.keyDown(titleField(), { key: "Enter" });
    expect(core.calls).toEqual([]);
    fireEvent.click(create);
    await waitFor(() => expect(location()).toBe("/project/p1?tab=outline&generate=true"));
    expect(core.calls).toEqual([
      { command: "create_project", args: { input: { title: "The Heir", idea: "A dragon's egg hatches." } } },
    ]);
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  test("the story idea is cut at 5000 units without leaving half a character", () => {
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start with AI Outline/ }));
    const idea = screen.getByLabelText("Story Idea") as HTMLTextAreaElement;
    fireEvent.change(idea, { target: { value: "y".repeat(6000) } });
    expect(idea.value).toHaveLength(5000);
    expect(screen.getByTestId("idea-counter").textContent).toBe("5000/5000");
    fireEvent.change(idea, { target: { value: "y".repeat(4999) + "\u{1F409}" } });
    expect(idea.value).toBe("y".repeat(4999));
    expect(screen.getByTestId("idea-counter").textContent).toBe("4999/5000");
  });

  test("the blank step creates once on Enter, without an idea when the notes are blank", async () => {
    let answer!: () => void;
    core.answers.set(
      "create_project",
      () => new Promise((resolve) => (answer = () => resolve(projectRecord({ id: "p2", title: "T" })))),
    );
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start from Scratch/ }));
    expect(screen.getByRole("button", { name: "Create Project" })).toHaveProperty("disabled", true);
    fireEvent.change(titleField(), { target: { value: " " } });
    expect(screen.getByRole("button", { name: "Create Project" })).toHaveProperty("disabled", true);
    fireEvent.change(titleField(), { target: { value: "T" } });
    fireEvent.change(screen.getByLabelText("Notes (optional)"), { target: { value: "   " } });
    fireEvent.keyDown(titleField(), { key: "Enter" });
    fireEvent.keyDown(titleField(), { key: "Enter" });
    await screen.findByRole("button", { name: "Creating..." });
    answer();
    await waitFor(() => expect(location()).toBe("/project/p2?tab=draft"));
    expect(core.calls).toEqual([{ command: "create_project", args: { input: { title: "T" } } }]);
  });

  test("while creating, Cancel, Back, Escape and a click outside leave the dialog open; the book then opens", async () => {
    let answer!: () => void;
    core.answers.set(
      "create_project",
      () => new Promise((resolve) => (answer = () => resolve(projectRecord({ id: "p3", title: "T" })))),
    );
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start from Scratch/ }));
    fireEvent.change(titleField(), { target: { value: "T" } });
    fireEvent.click(screen.getByRole("button", { name: "Create Project" }));
    await screen.findByRole("button", { name: "Creating..." });
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Back" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
    answer();
    await waitFor(() => expect(location()).toBe("/project/p3?tab=draft"));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  test("without an import to hand over to, the Import choice shows disabled and does nothing", () => {
    renderRouted(<Harness onOpenImport={null} />);
    const importCard = screen.getByRole("button", { name: /^Import/ });
    expect(importCard).toHaveProperty("disabled", true);
    fireEvent.click(importCard);
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByText("Create New Project")).toBeTruthy();
  });

  test("the story idea's counter describes the field", () => {
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start with AI Outline/ }));
    const idea = screen.getByLabelText("Story Idea");
    expect(idea.getAttribute("aria-describedby")).toBe(screen.getByTestId("idea-counter").id);
  });

  test("the idea carries over between the steps; a failed create keeps the input", async () => {
    core.answers.set("create_project", new Failure("NOT NULL constraint failed: projects.title"));
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start with AI Outline/ }));
    fireEvent.change(titleField(), { target: { value: "Kept" } });
    fireEvent.change(screen.getByLabelText("Story Idea"), { target: { value: "shared text" } });
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    fireEvent.click(screen.getByRole("button", { name: /Start from Scratch/ }));
    expect((screen.getByLabelText("Notes (optional)") as HTMLTextAreaElement).value).toBe("shared text");
    fireEvent.click(screen.getByRole("button", { name: "Create Project" }));
    expect(await screen.findByText("Failed to create project")).toBeTruthy();
    expect(errors).toHaveBeenCalledWith("Failed to create project:", "NOT NULL constraint failed: projects.title");
    expect((titleField() as HTMLInputElement).value).toBe("Kept");
    expect(location()).toBe("/");
    errors.mockRestore();
  });

  test("Import closes this dialog and hands over to the import dialog", () => {
    const onOpenImport = vi.fn();
    renderRouted(<Harness onOpenImport={onOpenImport} />);
    fireEvent.click(screen.getByRole("button", { name: /^Import/ }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(onOpenImport).toHaveBeenCalledOnce();
  });

  test("Cancel resets the dialog: it opens again on the mode choice with empty fields", () => {
    renderRouted(<Harness />);
    fireEvent.click(screen.getByRole("button", { name: /Start from Scratch/ }));
    fireEvent.change(titleField(), { target: { value: "Draft" } });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    // The harness keeps the dialog open, so the reset shows at once.
    expect(screen.getByText("Choose how you'd like to start your project.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Start from Scratch/ }));
    expect((titleField() as HTMLInputElement).value).toBe("");
  });
});
