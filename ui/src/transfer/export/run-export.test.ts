import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: Array<[string, unknown]> = [];
const refused = new Set<string>();
vi.mock("../../core/commands", () => ({
  callCommand: vi.fn((name: string, args: unknown) => {
    calls.push([name, args]);
    if (refused.has(name)) return Promise.reject(new Error(`${name} refused`));
    if (name === "list_exports") return Promise.resolve([{ id: "e" }]);
    if (name === "get_project") return Promise.resolve({ milestones: null });
    return Promise.resolve(null);
  }),
}));
const notices: string[] = [];
vi.mock("../../components/notifications", () => ({
  notify: {
    success: (t: string) => notices.push(`success:${t}`),
    error: (t: string, o?: { description?: string }) => notices.push(`error:${t}${o?.description ? `|${o.description}` : ""}`),
  },
}));

const { runExport } = await import("./run-export");
const { ExportRefused } = await import("./export-document");
import type { DownloadOutcome } from "../../core/frame/download";

const build = () => Promise.resolve({ file: new Blob(["x"]), fileName: "book_manuscript.epub", format: "EPUB" });

describe("runExport", () => {
  beforeEach(() => {
    calls.length = 0;
    notices.length = 0;
    refused.clear();
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it.each<[string, DownloadOutcome, string[], string[]]>([
    ["saved", { status: "saved" }, ["create_export", "list_exports", "get_project", "update_project"], ["success:Manuscript exported"]],
    ["cancelled", { status: "cancelled" }, [], []],
    ["failed", { status: "failed", message: "No space left on device" }, [], ["error:Manuscript export failed|No space left on device"]],
  ])("records and announces only a saved file (%s)", async (_, outcome, commands, shown) => {
    const history = vi.fn();
    const milestone = vi.fn();
    await runExport("manuscript", { projectId: "p", onHistory: history, onMilestone: milestone }, build, () => Promise.resolve(outcome));
    expect(calls.map(([name]) => name)).toEqual(commands);
    expect(notices).toEqual(shown);
    if (outcome.status === "saved") {
      expect(calls[0][1]).toEqual({ input: { projectId: "p", format: "EPUB", filePath: "book_manuscript.epub" } });
      expect(history).toHaveBeenCalledWith([{ id: "e" }]);
      expect(milestone).toHaveBeenCalledWith(expect.objectContaining({ key: "first_export", title: "First Export!" }));
    } else {
      expect(history).not.toHaveBeenCalled();
    }
  });

  it.each([
    ["a library's failure stays in the console", new Error("boom"), "error:Full project export failed"],
    ["a writer's refusal is shown", new ExportRefused("The PDF cannot show some of this text."), "error:Full project export failed|The PDF cannot show some of this text."],
  ])("shows the card's failure when the file cannot be built: %s", async (_name, error, shown) => {
    await runExport("full", { projectId: "p", onHistory: vi.fn(), onMilestone: vi.fn() }, () => Promise.reject(error));
    expect(notices).toEqual([shown]);
    expect(console.error).toHaveBeenCalledWith("Full export failed:", error);
    expect(calls).toEqual([]);
  });

  it.each<[string, string, string[], boolean]>([
    ["its record", "create_export", ["create_export"], false],
    ["the history", "list_exports", ["create_export", "list_exports"], false],
    ["the milestone", "get_project", ["create_export", "list_exports", "get_project"], true],
  ])("a saved file whose step fails (%s) is still announced, the failure only logged", async (_, command, commands, historyShown) => {
    refused.add(command);
    const history = vi.fn();
    const milestone = vi.fn();
    const outcome = await runExport("manuscript", { projectId: "p", onHistory: history, onMilestone: milestone }, build, () =>
      Promise.resolve({ status: "saved" }),
    );
    expect(outcome).toEqual({ status: "saved" });
    expect(calls.map(([name]) => name)).toEqual(commands);
    expect(notices).toEqual(["success:Manuscript exported"]);
    expect(console.error).toHaveBeenCalledWith("Failed to log export:", new Error(`${command} refused`));
    expect(history).toHaveBeenCalledTimes(historyShown ? 1 : 0);
    expect(milestone).not.toHaveBeenCalled();
  });
});
