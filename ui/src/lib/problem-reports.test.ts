import { beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));

const reports = await import("./problem-reports");
const { clipReportText, buildAiResponseReport, buildProblemReport, mailtoLink, reportAiResponse, reportProblem } = reports;
const { clearSettingsCache } = await import("../core/settings-cache");

const ELLIPSIS_MARKER = " [\u2026]";
const EMOJI = "\u{1F600}"; // two UTF-16 code units

describe("clipReportText", () => {
  test.each([
    { name: "short text is only trimmed", input: "  hello \n", expected: "hello" },
    { name: "exactly 900 after trimming is whole", input: ` ${"a".repeat(900)} `, expected: "a".repeat(900) },
    { name: "901 is cut to 900 with the marker", input: "a".repeat(901), expected: "a".repeat(900) + ELLIPSIS_MARKER },
    {
      name: "white space at the cut is dropped",
      input: "a".repeat(897) + "   " + "b".repeat(10),
      expected: "a".repeat(897) + ELLIPSIS_MARKER,
    },
    {
      name: "an emoji across the cut is left out whole",
      input: "a".repeat(899) + EMOJI + "b",
      expected: "a".repeat(899) + ELLIPSIS_MARKER,
    },
    {
      name: "an emoji ending at the cut is kept",
      input: "a".repeat(898) + EMOJI + "b",
      expected: "a".repeat(898) + EMOJI + ELLIPSIS_MARKER,
    },
  ])("$name", ({ input, expected }) => {
    const clipped = clipReportText(input);
    expect(clipped).toBe(expected);
    expect(() => encodeURIComponent(clipped)).not.toThrow();
  });
});

describe("buildAiResponseReport", () => {
  const details = (body: string) => body.split("\n").slice(4, 8);
  test.each([
    {
      name: "Ollama with its model",
      provider: { id: "ollama" as const, model: "mistral:7b" },
      version: "1.4.30",
      lines: ["Where: Chat", "AI app: Ollama", "Model: mistral:7b", "Tallowind version: 1.4.30"],
    },
    {
      name: "LM Studio without a model",
      provider: { id: "lmstudio" as const, model: "" },
      version: "1.4.30",
      lines: ["Where: Chat", "AI app: LM Studio", "Model: unknown", "Tallowind version: 1.4.30"],
    },
    {
      name: "nothing could be read",
      provider: null,
      version: null,
      lines: ["Where: Chat", "AI app: unknown", "Model: unknown", "Tallowind version: unknown"],
    },
  ])("$name", ({ provider, version, lines }) => {
    const { subject, body } = buildAiResponseReport({ where: "Chat", provider, version });
    expect(subject).toBe("Report an AI response");
    expect(details(body)).toEqual(lines);
  });

  test.each([
    { name: "no response", response: undefined, tail: ["", "Paste the response here if you can."] },
    { name: "white space only", response: " \n\t ", tail: ["", "Paste the response here if you can."] },
    { name: "a response", response: "  It was dark.\nThe end. ", tail: ["", "The response:", "It was dark.", "The end."] },
  ])("$name", ({ response, tail }) => {
    const { body } = buildAiResponseReport({ where: "Chat", response, provider: null, version: "1.4.30" });
    const lines = body.split("\n");
    expect(lines.slice(0, 4)).toEqual([
      "What was wrong with this response?",
      "",
      "",
      "--- Details (edit or delete anything below before sending) ---",
    ]);
    expect(lines.slice(8)).toEqual(tail);
    expect(body.endsWith("\n")).toBe(false);
  });
});

test("the general report leaves room above the marker and names version and user agent", () => {
  expect(buildProblemReport({ version: "1.4.30", userAgent: "UA" })).toEqual({
    subject: "Tallowind Desktop Bug Report",
    body: "\n\n--- Please describe the bug above this line ---\n\nApp Version: 1.4.30\nOS: UA",
  });
  expect(buildProblemReport({ version: null, userAgent: "UA" }).body).toContain("App Version: unknown");
});

describe("mailtoLink", () => {
  test.each([
    { name: "line break", text: "a\nb", encoded: "a%0Ab" },
    { name: "space", text: "a b", encoded: "a%20b" },
    { name: "accented letter", text: "é", encoded: "%C3%A9" },
    { name: "marker ellipsis", text: "\u2026", encoded: "%E2%80%A6" },
    { name: "unreserved marks stay", text: "-_.!~*'()", encoded: "-_.!~*'()" },
    { name: "lone surrogate becomes U+FFFD", text: "a\uD83D", encoded: "a%EF%BF%BD" },
  ])("$name", ({ text, encoded }) => {
    expect(mailtoLink({ subject: "S", body: text })).toBe(`mailto:${reports.CONTACT_ADDRESS}?subject=S&body=${encoded}`);
  });
});

describe("opening the reports", () => {
  beforeEach(() => clearSettingsCache());

  test("the AI report reads version and settings and hands the link to the opener", async () => {
    core = fakeCore({
      "frame/app_version": "1.4.30",
      get_settings: settingsRecord({ defaultAiProvider: "lmstudio", ollamaModel: "" }),
      "frame/opener_open_url": null,
    });
    await reportAiResponse("Writing Assistant chat", "x".repeat(1000));
    const opened = core.calls.find((c) => c.command === "frame/opener_open_url")!.args.url as string;
    expect(opened.startsWith(`mailto:${reports.CONTACT_ADDRESS}?subject=Report%20an%20AI%20response&body=`)).toBe(true);
    const body = decodeURIComponent(opened.split("&body=")[1]);
    expect(body).toContain("AI app: LM Studio\nModel: unknown\nTallowind version: 1.4.30");
    expect(body.endsWith("x".repeat(900) + ELLIPSIS_MARKER)).toBe(true);
  });

  test("failed reads write unknown; a refused opener fails the call", async () => {
    core = fakeCore({
      "frame/app_version": new Failure("no version"),
      get_settings: new Failure("no settings"),
      "frame/opener_open_url": new Failure("Not allowed to open url x"),
    });
    await expect(reportAiResponse("Draft")).rejects.toBe("Not allowed to open url x");
    const body = decodeURIComponent((core.calls.at(-1)!.args.url as string).split("&body=")[1]);
    expect(body).toContain("AI app: unknown\nModel: unknown\nTallowind version: unknown");
  });

  test("the general report opens even when the version cannot be read", async () => {
    core = fakeCore({ "frame/app_version": new Failure("no version"), "frame/opener_open_url": null });
    await reportProblem();
    const url = core.calls.at(-1)!.args.url as string;
    expect(url).toContain("subject=Tallowind%20Desktop%20Bug%20Report&body=%0A%0A---%20Please");
    expect(decodeURIComponent(url)).toContain("App Version: unknown");
  });
});
