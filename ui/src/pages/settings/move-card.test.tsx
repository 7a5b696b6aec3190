import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { MoveManifest } from "../../core/records/move-files";
import { fakeCore, Failure, type FakeCore } from "../../test/fake-core";

let core: FakeCore;
vi.mock("../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  flushPendingSaves: () => Promise.resolve(),
}));
const { MoveCard } = await import("./move-card");
const { NotificationArea, notify } = await import("../../components/notifications");

const manifest: MoveManifest = {
  formatVersion: 1,
  appVersion: "1.4.30",
  schemaVersion: 23,
  createdAt: "2026-03-01T10:20:30+00:00",
  platform: "windows",
  projects: 3,
  chapters: 41,
  characters: 1,
  fonts: 2,
  databaseBytes: 1_572_864,
};

const calls = (command: string) => core.calls.filter((c) => c.command === command);

beforeEach(() => {
  core = fakeCore({});
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
});

function show() {
  render(
    <>
      <input aria-label="Another setting" />
      <MoveCard />
      <NotificationArea />
    </>,
  );
}

describe("Export everything", () => {
  test("saves under the chosen name with the extension and shows what went in", async () => {
    core.answers.set("frame/dialog_save", "/home/w/Backup");
    core.answers.set("export_move_file", manifest);
    show();
    fireEvent.click(screen.getByRole("button", { name: "Export everything" }));
    const dialog = await screen.findByRole("dialog", { name: "Ready to move" });
    expect(calls("frame/dialog_save")[0].args).toMatchObject({
      defaultPath: expect.stringMatching(/^Tallowind-move-\d{4}-\d{2}-\d{2}\.tallowind-move$/),
      filters: [{ name: "Tallowind move file", extensions: ["tallowind-move"] }],
    });
    expect(calls("export_move_file")[0].args).toEqual({ destPath: "/home/w/Backup.tallowind-move" });
    expect(within(dialog).getByText("/home/w/Backup.tallowind-move")).toBeTruthy();
    expect(within(dialog).getByText("3 projects, 41 chapters, 1 character")).toBeTruthy();
    expect(within(dialog).getByText("1.5 MB, 2 custom fonts")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Done" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  test("a cancelled dialog exports nothing; a failed export shows the core's text", async () => {
    core.answers.set("frame/dialog_save", null);
    show();
    fireEvent.click(screen.getByRole("button", { name: "Export everything" }));
    await waitFor(() => expect(calls("frame/dialog_save")).toHaveLength(1));
    expect(calls("export_move_file")).toHaveLength(0);

    core.answers.set("frame/dialog_save", "/gone/x.tallowind-move");
    core.answers.set("export_move_file", new Failure("Could not create the file: No such file or directory"));
    fireEvent.click(screen.getByRole("button", { name: "Export everything" }));
    expect(await screen.findByText("Could not create the file: No such file or directory")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Export everything" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("Import from another computer", () => {
  async function inspect(localProjects: number, extra: Record<string, unknown> = {}) {
    core.answers.set("frame/dialog_open", "/media/usb/All.tallowind-move");
    core.answers.set("inspect_move_file", { manifest: { ...manifest, ...extra }, localProjects });
    show();
    fireEvent.click(screen.getByRole("button", { name: "Import from another computer" }));
    return screen.findByRole("dialog", { name: "Bring your projects across?" });
  }

  test("shows what the file holds and what it replaces, then stages and restarts", async () => {
    core.answers.set("stage_move_import", manifest);
    core.answers.set("frame/process_restart", null);
    const dialog = await inspect(2);
    const when = new Date(manifest.createdAt).toLocaleString();
    expect(within(dialog).getByText(`Made on ${when} on a Windows computer, Tallowind 1.4.30.`)).toBeTruthy();
    expect(within(dialog).getByText("Plus version history, preferences, and 2 custom fonts.")).toBeTruthy();
    expect(
      within(dialog).getByText(
        "This replaces the 2 projects on this computer. A safety copy of them is kept in Tallowind's data folder, so nothing is lost.",
      ),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Replace and restart" }));
    await waitFor(() => expect(calls("frame/process_restart")).toHaveLength(1));
    expect(calls("stage_move_import")[0].args).toEqual({ path: "/media/usb/All.tallowind-move" });
  });

  test("onto an empty computer: no warning, and the button says Import", async () => {
    const dialog = await inspect(0, { fonts: 0, platform: "solaris" });
    expect(within(dialog).queryByText(/This replaces/)).toBeNull();
    expect(within(dialog).getByText("Plus version history, preferences.")).toBeTruthy();
    expect(within(dialog).getByText(/on a solaris computer/)).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: "Import and restart" })).toBeTruthy();
  });

  test("a refused file is a notice; a failed staging stays in the dialog and can be tried again", async () => {
    core.answers.set("frame/dialog_open", "/tmp/notes.txt");
    core.answers.set("inspect_move_file", new Failure("This is not a Tallowind move file."));
    show();
    fireEvent.click(screen.getByRole("button", { name: "Import from another computer" }));
    expect(await screen.findByText("This is not a Tallowind move file.")).toBeTruthy();
    expect(screen.queryByRole("dialog")).toBeNull();
    cleanup();

    core.answers.set("stage_move_import", new Failure("This move file is damaged."));
    const dialog = await inspect(1);
    fireEvent.click(within(dialog).getByRole("button", { name: "Replace and restart" }));
    expect((await within(dialog).findByRole("alert")).textContent).toBe("This move file is damaged.");
    expect(calls("frame/process_restart")).toHaveLength(0);
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  test("when the restart fails after staging, the dialog says when the import takes effect", async () => {
    core.answers.set("stage_move_import", manifest);
    core.answers.set("frame/process_restart", new Failure("restart failed: No such file or directory"));
    const dialog = await inspect(1);
    fireEvent.click(within(dialog).getByRole("button", { name: "Replace and restart" }));
    expect((await within(dialog).findByRole("alert")).textContent).toBe(
      "The import will be applied the next time Tallowind starts.",
    );
    // No cancel that cannot cancel: the staged import stays, and a second try only restarts.
    expect(within(dialog).queryByRole("button", { name: "Cancel" })).toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "Restart now" }));
    await waitFor(() => expect(calls("frame/process_restart")).toHaveLength(2));
    expect(calls("stage_move_import")).toHaveLength(1);
  });
});

// Reading or writing a move file can take a while; the writer may type in another setting meanwhile.
test.each([
  { button: "Export everything", picker: "frame/dialog_save", command: "export_move_file", answer: manifest, dialog: "Ready to move" },
  {
    button: "Import from another computer",
    picker: "frame/dialog_open",
    command: "inspect_move_file",
    answer: { manifest, localProjects: 1 },
    dialog: "Bring your projects across?",
  },
])("the answer to $button opens its dialog without taking the focus from a field the writer types in", async ({ button, picker, command, answer, dialog }) => {
  let release: () => void = () => {};
  core.answers.set(picker, "/home/w/All.tallowind-move");
  core.answers.set(command, () => new Promise((resolve) => (release = () => resolve(answer))));
  show();
  fireEvent.click(screen.getByRole("button", { name: button }));
  await waitFor(() => expect(calls(command)).toHaveLength(1));
  const field = screen.getByRole("textbox", { name: "Another setting" });
  field.focus();
  release();
  await screen.findByRole("dialog", { name: dialog });
  expect(document.activeElement).toBe(field);
});
