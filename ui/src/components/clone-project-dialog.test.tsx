import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { notify } from "./notifications";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { CloneProjectResult } from "../core/records/project-batches";
import { fakeCore, type FakeCore } from "../test/fake-core";
import { projectRecord } from "../test/project-fixtures";
import { renderRouted } from "../test/render-routed";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { CloneProjectDialog, toggleCloneOption, DEFAULT_CLONE_OPTIONS } = await import("./clone-project-dialog");
const { NotificationArea } = await import("./notifications");

const result = (overrides: Partial<CloneProjectResult> = {}): CloneProjectResult => ({
  project: projectRecord({ id: "new-book", title: "Book Two" }),
  characterCount: 0,
  worldbuildingCount: 0,
  consistencyCount: 0,
  relationshipCount: 0,
  timelineCount: 0,
  chapterCount: 0,
  ...overrides,
});

// Keeps the dialog mounted like the workspace does, with a way to open it again.
function Harness() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      <CloneProjectDialog open={open} onOpenChange={setOpen} sourceProjectId="src" sourceProjectTitle="Book One" />
      <NotificationArea />
    </>
  );
}

beforeEach(() => {
  core = fakeCore({ clone_project_batch: result() });
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
});

const titleField = () => screen.getByLabelText("New Project Title") as HTMLInputElement;
const cloneButton = () => screen.getByRole("button", { name: "Clone Project" });
const box = (label: RegExp) => screen.getByRole("checkbox", { name: label }) as HTMLInputElement;
const sentInput = () => core.calls.find((c) => c.command === "clone_project_batch")?.args.input;

describe("toggleCloneOption", () => {
  test("characters off takes relationships off; characters on again leaves them off", () => {
    const off = toggleCloneOption(DEFAULT_CLONE_OPTIONS, "includeCharacters");
    expect(off).toMatchObject({ includeCharacters: false, includeRelationships: false });
    expect(toggleCloneOption(off, "includeCharacters")).toMatchObject({ includeCharacters: true, includeRelationships: false });
  });
  test("sharing a series changes no other flag", () => {
    const shared = toggleCloneOption(DEFAULT_CLONE_OPTIONS, "sharedWithSeries");
    expect(shared).toEqual({ ...DEFAULT_CLONE_OPTIONS, sharedWithSeries: true });
  });
});

describe("CloneProjectDialog", () => {
  test("a title of spaces keeps Clone Project disabled and Enter starts nothing", () => {
    renderRouted(<Harness />);
    expect(screen.getByText("Book One").tagName).toBe("STRONG");
    fireEvent.change(titleField(), { target: { value: "   " } });
    expect(cloneButton()).toHaveProperty("disabled", true);
    fireEvent.change(titleField(), { target: { value: "Book Two" } });
    fireEvent.keyDown(titleField(), { key: "Enter" });
    expect(core.calls).toEqual([]);
  });

  test("sharing shows the three shared rows unticked but still sends their stored values", async () => {
    renderRouted(<Harness />);
    fireEvent.click(box(/Characters & bios/));
    expect(box(/Characters & bios/).checked).toBe(false);
    expect(box(/Character relationships/).checked).toBe(false);
    expect(box(/Character relationships/).disabled).toBe(true);
    fireEvent.click(box(/Part of a series/));
    for (const label of [/Characters & bios/, /Worldbuilding bible/, /Consistency items/]) {
      expect(box(label).checked).toBe(false);
      expect(box(label).disabled).toBe(true);
    }
    expect(screen.getAllByText("(shared via series above)")).toHaveLength(3);
    fireEvent.change(titleField(), { target: { value: "  Book Two  " } });
    fireEvent.click(cloneButton());
    await screen.findByText("Project Cloned");
    expect(sentInput()).toEqual({
      sourceId: "src",
      title: "Book Two",
      sharedWithSeries: true,
      includeOutline: true,
      includeCharacters: false,
      includeRelationships: false,
      includeWorldbuilding: true,
      includeConsistency: true,
      includeTimeline: true,
      includeCompass: true,
      includeStyle: true,
      includeChapters: false,
    });
    expect(screen.getByText("Characters, worldbuilding, and consistency shared with the series.")).toBeTruthy();
    expect(await screen.findByText("Project cloned successfully")).toBeTruthy();
  });

  test("turning sharing off again shows the earlier ticks", () => {
    renderRouted(<Harness />);
    fireEvent.click(box(/Worldbuilding bible/));
    fireEvent.click(box(/Part of a series/));
    fireEvent.click(box(/Part of a series/));
    expect(box(/Characters & bios/).checked).toBe(true);
    expect(box(/Worldbuilding bible/).checked).toBe(false);
    expect(box(/Consistency items/).checked).toBe(true);
    expect(screen.queryByText("(shared via series above)")).toBeNull();
  });

  test("the result lists each count above zero in order; Open Project goes to the new book and resets", async () => {
    core.answers.set("clone_project_batch", result({ characterCount: 3, relationshipCount: 1, chapterCount: 12 }));
    renderRouted(<Harness />);
    fireEvent.change(titleField(), { target: { value: "Book Two" } });
    fireEvent.click(cloneButton());
    await screen.findByText("Project Cloned");
    expect(screen.getByTestId("clone-summary").textContent).toBe(
      "3 characters copied1 relationships copied12 chapters copied",
    );
    fireEvent.click(screen.getByRole("button", { name: "Open Project" }));
    expect(screen.getByTestId("location").textContent).toBe("/project/new-book");
    fireEvent.click(screen.getByRole("button", { name: "reopen" }));
    expect(titleField().value).toBe("");
    expect(screen.queryByText("Project Cloned")).toBeNull();
  });

  test("a clone that copies nothing shows only its title line", async () => {
    renderRouted(<Harness />);
    fireEvent.change(titleField(), { target: { value: "Empty" } });
    fireEvent.click(cloneButton());
    await screen.findByText("Project Cloned");
    expect(screen.getByTestId("clone-summary").children).toHaveLength(0);
  });

  test("while cloning every close is ignored; a failure keeps the form as it was", async () => {
    let fail!: () => void;
    core.answers.set("clone_project_batch", () => new Promise((_, reject) => (fail = () => reject("FOREIGN KEY constraint failed"))));
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    renderRouted(<Harness />);
    fireEvent.change(titleField(), { target: { value: "Book Two" } });
    fireEvent.click(box(/Drafted chapters/));
    fireEvent.click(cloneButton());
    expect(await screen.findByText("Cloning project...")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Cloning..." })).toHaveProperty("disabled", true);
    expect(titleField().disabled).toBe(true);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.getByText("Clone for Next Book")).toBeTruthy();
    fail();
    expect(await screen.findByText("Clone failed")).toBeTruthy();
    expect(errors).toHaveBeenCalledWith("Clone failed:", "FOREIGN KEY constraint failed");
    expect(screen.queryByText("FOREIGN KEY constraint failed")).toBeNull();
    await waitFor(() => expect(titleField().disabled).toBe(false));
    expect(titleField().value).toBe("Book Two");
    expect(box(/Drafted chapters/).checked).toBe(true);
    errors.mockRestore();
  });
});
