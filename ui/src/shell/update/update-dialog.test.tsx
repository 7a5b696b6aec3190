import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { DownloadEvent, UpdateDescriptor } from "../../core/frame/updater";

const checkForUpdate = vi.fn<() => Promise<UpdateDescriptor | null>>();
const downloadAndInstall = vi.fn<(u: UpdateDescriptor, onEvent: (e: DownloadEvent) => void) => Promise<void>>();
const restartApp = vi.fn<() => Promise<void>>();
vi.mock("../../core/frame/updater", () => ({
  checkForUpdate: () => checkForUpdate(),
  downloadAndInstall: (u: UpdateDescriptor, onEvent: (e: DownloadEvent) => void) => downloadAndInstall(u, onEvent),
}));
vi.mock("../../core/frame/restart", () => ({ restartApp: () => restartApp() }));

const { UpdateDialog } = await import("./update-dialog");

const offer = (version = "1.5.0", body: string | null = "Notes"): UpdateDescriptor => ({
  version,
  currentVersion: "1.4.30",
  date: null,
  body,
});

/** A promise with its settle functions, to hold an operation open. */
function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

let setOpen: (open: boolean) => void = () => {};
function Harness({ initiallyOpen = true, byItself = false }: { initiallyOpen?: boolean; byItself?: boolean }) {
  const [open, set] = useState(initiallyOpen);
  setOpen = set;
  return (
    <>
      <textarea aria-label="Text" />
      <UpdateDialog open={open} onOpenChange={set} opensByItself={byItself} />
    </>
  );
}

const text = (t: string | RegExp) => screen.findByText(t);

beforeEach(() => {
  checkForUpdate.mockReset();
  downloadAndInstall.mockReset();
  restartApp.mockReset();
});
afterEach(() => cleanup());

describe("UpdateDialog", () => {
  test("nothing newer: checking, then up to date", async () => {
    const check = deferred<UpdateDescriptor | null>();
    checkForUpdate.mockReturnValueOnce(check.promise);
    render(<Harness />);
    await text("Checking for updates...");
    await act(async () => check.resolve(null));
    await text("You're up to date.");
    await text("Tallowind is up to date.");
  });

  test.each([
    ["an offer", () => Promise.resolve(offer()), /^Download and Install v1\.5\.0$/],
    ["a failed check", () => Promise.reject(new Error("offline")), "Try Again"],
  ])("opened while checking, the focus moves to the main action when %s appears", async (_case, outcome, name) => {
    const check = deferred<void>();
    checkForUpdate.mockImplementationOnce(() => check.promise.then(outcome));
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Harness />);
    await text("Checking for updates...");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close" }));
    await act(async () => check.resolve());
    const action = await screen.findByRole("button", { name });
    expect(document.activeElement).toBe(action);
  });

  test("progress of 333, 333 and 334 of 1000 bytes reads 33, 67 and 100 percent; then the restart", async () => {
    checkForUpdate.mockResolvedValue(offer());
    let emit: (e: DownloadEvent) => void = () => {};
    const install = deferred<void>();
    downloadAndInstall.mockImplementation((_u, onEvent) => {
      emit = onEvent;
      return install.promise;
    });
    render(<Harness />);
    fireEvent.click(await screen.findByRole("button", { name: "Download and Install v1.5.0" }));
    await text("Downloading update...");
    await vi.waitFor(() => expect(downloadAndInstall).toHaveBeenCalledOnce());
    act(() => emit({ event: "Started", data: { contentLength: 1000 } }));
    for (const [chunk, shown] of [
      [333, "33%"],
      [333, "67%"],
      [334, "100%"],
    ] as const) {
      act(() => emit({ event: "Progress", data: { chunkLength: chunk } }));
      await text(shown);
    }
    act(() => emit({ event: "Finished" }));
    await act(async () => install.resolve());
    await text("Update installed. Restart to apply.");
    restartApp.mockResolvedValue();
    fireEvent.click(screen.getByRole("button", { name: "Restart Tallowind" }));
    expect(restartApp).toHaveBeenCalledOnce();
  });

  test("without a content length the bar stays at 0 percent", async () => {
    checkForUpdate.mockResolvedValue(offer());
    let emit: (e: DownloadEvent) => void = () => {};
    const install = deferred<void>();
    downloadAndInstall.mockImplementation((_u, onEvent) => {
      emit = onEvent;
      return install.promise;
    });
    render(<Harness />);
    fireEvent.click(await screen.findByRole("button", { name: "Download and Install v1.5.0" }));
    await vi.waitFor(() => expect(downloadAndInstall).toHaveBeenCalledOnce());
    act(() => {
      emit({ event: "Started", data: { contentLength: null } });
      emit({ event: "Progress", data: { chunkLength: 5000 } });
    });
    await text("0%");
    await act(async () => install.resolve());
    await text("Update installed successfully.");
  });

  test("an update withdrawn before the download leads to up to date without downloading", async () => {
    checkForUpdate.mockResolvedValueOnce(offer()).mockResolvedValueOnce(null);
    render(<Harness />);
    fireEvent.click(await screen.findByRole("button", { name: "Download and Install v1.5.0" }));
    await text("You're up to date.");
    expect(downloadAndInstall).not.toHaveBeenCalled();
  });

  test("empty notes show no notes box; notes stay plain text", async () => {
    checkForUpdate.mockResolvedValueOnce(offer("1.5.0", ""));
    render(<Harness />);
    await screen.findByRole("button", { name: "Download and Install v1.5.0" });
    expect(screen.queryByTestId("release-notes")).toBeNull();
    cleanup();
    checkForUpdate.mockResolvedValueOnce(offer("1.5.0", "<b>bold</b>"));
    render(<Harness />);
    expect((await screen.findByTestId("release-notes")).innerHTML).toBe("&lt;b&gt;bold&lt;/b&gt;");
  });

  test.each([
    { name: "a plain-text check failure", failure: "Could not reach the update service: timeout", shown: "Update check failed" },
    { name: "a page error", failure: new Error("boom"), shown: "boom" },
  ])("$name during the check shows $shown", async ({ failure, shown }) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    checkForUpdate.mockRejectedValueOnce(failure);
    render(<Harness />);
    await text("Something went wrong.");
    await text(shown);
    expect(log).toHaveBeenCalledWith("Update check failed:", failure);
    checkForUpdate.mockResolvedValueOnce(null);
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    await text("You're up to date.");
    log.mockRestore();
  });

  test.each([
    { name: "the facility's text", failure: "Tallowind cannot update itself: its folder /opt is not writable.", shown: "Tallowind cannot update itself: its folder /opt is not writable." },
    { name: "an empty failure", failure: "", shown: "Download failed" },
  ])("a download failure with $name", async ({ failure, shown }) => {
    checkForUpdate.mockResolvedValue(offer());
    downloadAndInstall.mockRejectedValueOnce(failure);
    render(<Harness />);
    fireEvent.click(await screen.findByRole("button", { name: "Download and Install v1.5.0" }));
    await text(shown);
  });

  test("closed and reopened during an install, it shows that install and starts no second one", async () => {
    checkForUpdate.mockResolvedValue(offer());
    let emit: (e: DownloadEvent) => void = () => {};
    const install = deferred<void>();
    downloadAndInstall.mockImplementation((_u, onEvent) => {
      emit = onEvent;
      return install.promise;
    });
    render(<Harness />);
    fireEvent.click(await screen.findByRole("button", { name: "Download and Install v1.5.0" }));
    await vi.waitFor(() => expect(downloadAndInstall).toHaveBeenCalledOnce());
    act(() => setOpen(false));
    act(() => setOpen(true));
    await text("Downloading update...");
    act(() => {
      emit({ event: "Started", data: { contentLength: 10 } });
      emit({ event: "Progress", data: { chunkLength: 4 } });
    });
    await text("40%");
    await act(async () => install.resolve());
    await text("Update installed. Restart to apply.");
    expect(downloadAndInstall).toHaveBeenCalledOnce();
    expect(checkForUpdate).toHaveBeenCalledTimes(2); // the opening check and the one before the download
  });

  test("closed during a check and reopened after it ended, it shows the result without a new check", async () => {
    const check = deferred<UpdateDescriptor | null>();
    checkForUpdate.mockReturnValueOnce(check.promise);
    render(<Harness />);
    await text("Checking for updates...");
    act(() => setOpen(false));
    await act(async () => check.resolve(offer("2.0.0")));
    act(() => setOpen(true));
    await screen.findByRole("button", { name: "Download and Install v2.0.0" });
    expect(checkForUpdate).toHaveBeenCalledOnce();
  });

  // The writer types in a text field when the dialog opens: by the automatic check, or from the menu.
  test.each([
    { name: "by itself, an offer", byItself: true, outcome: () => Promise.resolve(offer()), action: /^Download and Install v1\.5\.0$/, keeps: true },
    { name: "by itself, a failed check", byItself: true, outcome: () => Promise.reject(new Error("offline")), action: "Try Again", keeps: true },
    { name: "asked for, an offer", byItself: false, outcome: () => Promise.resolve(offer()), action: /^Download and Install v1\.5\.0$/, keeps: false },
  ])("opened $name while the writer types: the text keeps the focus only when it opened by itself", async ({ byItself, outcome, action, keeps }) => {
    checkForUpdate.mockImplementationOnce(outcome);
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Harness initiallyOpen={false} byItself={byItself} />);
    const field = screen.getByRole("textbox", { name: "Text" });
    field.focus();
    act(() => setOpen(true));
    const button = await screen.findByRole("button", { name: action });
    if (!keeps) {
      expect(document.activeElement).toBe(button);
      return;
    }
    expect(document.activeElement).toBe(field);
    await act(async () => {});
    // Tab takes the writer to the main action.
    await act(async () => fireEvent.keyDown(field, { key: "Tab" }));
    expect(document.activeElement).toBe(button);
  });
});
