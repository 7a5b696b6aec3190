// The one failure path: what is logged and what notice is raised for each kind of report, and the
// outcome a screen rolls back by.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { Failure, fakeCore, type FakeCore } from "../test/fake-core";
import type { FailureReport } from "./call-or-report";
import { notify } from "./notifications";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { callOrReport, reportFailure } = await import("./call-or-report");

let log: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  log = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("reportFailure", () => {
  const cases: Array<{ name: string; error: unknown; report: FailureReport; notice: unknown[] | null }> = [
    { name: "the failure is the notice", error: "disk full", report: { failure: "Failed to save" }, notice: ["Failed to save"] },
    {
      name: "with the reason, the core's text follows",
      error: "disk full",
      report: { failure: "Failed to remove font", withReason: true },
      notice: ["Failed to remove font: disk full"],
    },
    {
      name: "an error's message is its reason",
      error: new Error("no such event"),
      report: { failure: "Failed to save timeline event", notice: "Failed to save event", withReason: true },
      notice: ["Failed to save event: no such event"],
    },
    {
      name: "a notice of its own, the log keeps the failure",
      error: "locked",
      report: { failure: "Failed to capture idea", notice: "Failed to save idea" },
      notice: ["Failed to save idea"],
    },
    {
      name: "a notice read from the failure",
      error: new Error("Timed out"),
      report: { failure: "Chat error", notice: (e) => `Failed to get a response. ${(e as Error).message}` },
      notice: ["Failed to get a response. Timed out"],
    },
    {
      name: "options go with the notice",
      error: "locked",
      report: { failure: "Failed to save outline", options: { id: "outline-save-failed" } },
      notice: ["Failed to save outline", { id: "outline-save-failed" }],
    },
    { name: "quiet: logged only", error: "locked", report: { failure: "Failed to load notes", quiet: true }, notice: null },
    {
      name: "not logged: shown only",
      error: "File is not a font",
      report: { failure: "Font import failed", withReason: true, logged: false },
      notice: ["Font import failed: File is not a font"],
    },
  ];

  test.each(cases)("$name", ({ error, report, notice }) => {
    reportFailure(error, report);
    if (report.logged === false) expect(log).not.toHaveBeenCalled();
    else expect(log).toHaveBeenCalledWith(`${report.failure}:`, error);
    if (notice === null) expect(notify.error).not.toHaveBeenCalled();
    else expect(notify.error).toHaveBeenCalledWith(...notice);
  });
});

describe("callOrReport", () => {
  test("answers the command's answer, and reports nothing", async () => {
    core = fakeCore({ list_themes: [{ id: "t1" }] });
    expect(await callOrReport("list_themes", { projectId: "p" }, { failure: "Failed to load themes" })).toEqual({
      ok: true,
      answer: [{ id: "t1" }],
    });
    expect(core.calls).toEqual([{ command: "list_themes", args: { projectId: "p" } }]);
    expect(log).not.toHaveBeenCalled();
    expect(notify.error).not.toHaveBeenCalled();
  });

  test("a rejection is reported once and answered as not ok", async () => {
    core = fakeCore({ delete_timeline_event: new Failure("database is locked") });
    const report = { failure: "Failed to delete event", withReason: true };
    expect(await callOrReport("delete_timeline_event", { id: "e1" }, report)).toEqual({ ok: false });
    expect(log).toHaveBeenCalledExactlyOnceWith("Failed to delete event:", "database is locked");
    expect(notify.error).toHaveBeenCalledExactlyOnceWith("Failed to delete event: database is locked");
  });
});
