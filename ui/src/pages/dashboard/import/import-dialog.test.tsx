import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, Failure, type FakeCore } from "../../../test/fake-core";
import { renderRouted } from "../../../test/render-routed";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { ImportDialog } = await import("./import-dialog");

function Harness() {
  const [open, setOpen] = useState(true);
  return open ? <ImportDialog open onOpenChange={setOpen} /> : <p>closed</p>;
}

const backupFile = (doc: unknown, name = "book_full_export_2026-01-01.json") =>
  new File([JSON.stringify(doc)], name, { type: "application/json" });

const pick = (file: File) =>
  act(async () => {
    fireEvent.change(screen.getByTestId("import-file-input"), { target: { files: [file] } });
  });

const stage = () => screen.getByTestId("import-dialog").dataset.stage;
const location = () => screen.getByTestId("location").textContent;

let created: number;
beforeEach(() => {
  created = 0;
  core = fakeCore({
    create_project: () => ({ id: "p1" }),
    create_chapter: () => ({ id: `ch${++created}` }),
    create_character: () => ({ id: `c${++created}` }),
    update_project: () => ({ id: "p1" }),
    delete_project: () => null,
    restore_project: () => ({ id: "p1" }),
  });
});
afterEach(cleanup);

describe("ImportDialog", () => {
  test("a backup: review, import, done, then Open Project opens the new book", async () => {
    renderRouted(<Harness />);
    await pick(backupFile({ project: { title: "Harbour Lights", idea: "A keeper and a storm." }, chapters: [{ title: "One" }, { title: "Two" }], characters: [{ name: "Maren", role: "keeper" }] }));
    const dialog = await screen.findByRole("dialog", { name: "Import Project" });
    await within(dialog).findByText("Harbour Lights");
    within(dialog).getByText("JSON IMPORT");
    within(dialog).getByText("A keeper and a storm.");
    expect(within(screen.getByTestId("import-tiles")).getAllByRole("listitem").map((li) => li.textContent)).toEqual(["2Chapters", "1Character"]);
    fireEvent.click(within(dialog).getByText("Characters (1)"));
    within(dialog).getByText("Maren — keeper");

    fireEvent.click(within(dialog).getByRole("button", { name: "Import Project" }));
    await within(dialog).findByText("Import Complete!");
    within(dialog).getByText("Your project has been imported successfully.");
    expect(within(screen.getByTestId("import-counts")).getAllByRole("listitem").map((li) => li.textContent)).toEqual(["2 chapters", "1 character"]);
    fireEvent.click(within(dialog).getByRole("button", { name: "Open Project" }));
    await screen.findByText("closed");
    expect(location()).toBe("/project/p1");
  });

  test.each([
    ["an unsupported file", new File(["x"], "notes.rtf"), "Unsupported file type: .rtf. Supported: .docx, .md, .txt"],
    ["a blank manuscript", new File([" \r\n "], "blank.txt"), "This file has no text in it."],
    ["a backup without a title", backupFile({ project: {} }), "Invalid JSON: missing project.title"],
  ])("%s ends on the error screen with its text; Try Again starts over", async (_name, file, text) => {
    renderRouted(<Harness />);
    fireEvent.click(screen.getByLabelText(/^Basic import/));
    await pick(file);
    await screen.findByText("Import Failed");
    screen.getByText(text);
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    expect(stage()).toBe("upload");
    expect((screen.getByLabelText(/^Basic import/) as HTMLInputElement).checked).toBe(false);
  });

  test("a JSON file over 200 MB is refused before it is read", async () => {
    renderRouted(<Harness />);
    const file = backupFile({ project: { title: "T" } });
    Object.defineProperty(file, "size", { value: 209_715_201 });
    file.arrayBuffer = () => Promise.reject(new Error("read"));
    await pick(file);
    await screen.findByText("This file is too large to be a Tallowind export.");
  });

  test("the Scrivener button asks for a folder; no choice changes nothing, the reader's failure is shown as the core wrote it", async () => {
    renderRouted(<Harness />);
    core.answers.set("frame/dialog_open", null);
    fireEvent.click(screen.getByRole("button", { name: "Import Scrivener Project (.scriv)" }));
    await waitFor(() => expect(core.calls.map((c) => c.command)).toEqual(["frame/dialog_open"]));
    expect(core.calls[0].args).toEqual({ title: "Select Scrivener Project Folder (.scriv)", directory: true, multiple: false });
    expect(stage()).toBe("upload");

    core.answers.set("frame/dialog_open", "/home/w/Novel.scriv");
    core.answers.set("parse_scrivener_project", new Failure("No .scrivx file found in the selected folder"));
    fireEvent.click(screen.getByRole("button", { name: "Import Scrivener Project (.scriv)" }));
    await screen.findByText("No .scrivx file found in the selected folder");
    expect(core.calls.at(-1)).toEqual({ command: "parse_scrivener_project", args: { folderPath: "/home/w/Novel.scriv" } });
    screen.getByRole("dialog", { name: "Import Scrivener Project" });
  });

  test("a Scrivener import opens the project with its counts for the welcome", async () => {
    renderRouted(<Harness />);
    core.answers.set("frame/dialog_open", "/p/Harbour.scriv");
    core.answers.set("parse_scrivener_project", {
      title: "Harbour",
      frontMatter: null,
      items: [{ uuid: "a", title: "Low Tide", itemType: "Text", content: "Ebb.", synopsis: null, children: [], sortOrder: 0 }],
      characters: [],
      places: [],
    });
    fireEvent.click(screen.getByRole("button", { name: "Import Scrivener Project (.scriv)" }));
    const dialog = await screen.findByRole("dialog", { name: "Import Scrivener Project" });
    await within(dialog).findByText("SCRIVENER");
    within(dialog).getByText("1 words");
    fireEvent.click(within(dialog).getByRole("button", { name: "Import Project" }));
    await within(dialog).findByText("Your manuscript has been imported successfully.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Open Project" }));
    await screen.findByText("closed");
    const url = new URL(location() ?? "", "http://x");
    expect(url.searchParams.get("from")).toBe("scrivener");
    expect(JSON.parse(url.searchParams.get("stats") ?? "")).toEqual({ acts: 1, scenes: 1, chapters: 1 });
  });

  test("while the import runs the dialog cannot be closed; a failure rolls back and shows the core's text", async () => {
    let release: () => void = () => {};
    core.answers.set("create_chapter", () => new Promise((resolve) => (release = () => resolve(new Failure("disk I/O error")))));
    renderRouted(<Harness />);
    await pick(backupFile({ project: { title: "T" }, chapters: [{ title: "One" }] }));
    fireEvent.click(await screen.findByRole("button", { name: "Import Project" }));
    await screen.findByText("Importing into project...");
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.queryByText("closed")).toBeNull();
    await act(async () => release());
    await screen.findByText("disk I/O error");
    expect(core.calls.at(-1)).toEqual({ command: "delete_project", args: { id: "p1" } });
  });
});
