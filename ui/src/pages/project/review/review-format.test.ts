import { describe, expect, it } from "vitest";
import {
  aiDiagnostics,
  aiFailureNotice,
  diagnosticsText,
  dominantSense,
  heatColor,
  rangeStanding,
  reportFileName,
  VITALS,
  vitalHover,
} from "./review-format";
import type { ReviewReport } from "./review-types";

describe("vital ranges", () => {
  const ease = VITALS[0];
  it.each([
    [59.9, "below"],
    [60, "in"],
    [80, "in"],
    [80.1, "above"],
  ] as const)("reading ease %d is %s", (value, standing) => {
    expect(rangeStanding(value, ease)).toBe(standing);
  });

  it("adds the out-of-range note to the hover text", () => {
    expect(vitalHover(70, ease)).toBe("Flesch Reading Ease (higher = easier)");
    expect(vitalHover(59.9, ease)).toContain("Your number is below the typical range — worth a look, not necessarily a problem.");
  });
});

it.each([
  [0, 5, "transparent"],
  [5, 5, "rgba(6, 182, 212, 1.00)"],
  [1, 4, "rgba(6, 182, 212, 0.36)"],
  [1, 0, "rgba(6, 182, 212, 1.00)"],
])("heat colour of %i with largest %i", (count, largest, colour) => {
  expect(heatColor(count, largest)).toBe(colour);
});

it("the most-used sense, ties to the earlier one", () => {
  expect(dominantSense({ sight: 2, sound: 3, smell: 3, taste: 0, touch: 0, total: 8 }).label).toBe("Sound");
  expect(dominantSense({ sight: 0, sound: 0, smell: 0, taste: 0, touch: 0, total: 0 }).label).toBe("Sight");
});

it.each([
  ["Moon", "Moon-report.md"],
  ["", "review-report.md"],
])("file name of %j", (title, name) => {
  expect(reportFileName(title)).toBe(name);
});

it.each([
  [new Error("AI provider is not running — start Ollama or LM Studio and try again"), "AI provider isn't running. Start Ollama or LM Studio and try again."],
  [new Error("Connection failed: refused"), "AI provider isn't running. Start Ollama or LM Studio and try again."],
  [new Error("AI provider error: 500 boom"), "AI provider error: 500 boom"],
  // A slow model is not a missing one.
  [new Error("The model took longer than the 90-second time-out. Raise Response Timeout in Settings."), "The model took longer than the 90-second time-out. Raise Response Timeout in Settings."],
  [new Error(""), "AI run failed"],
  ["a plain text", "AI run failed"],
])("failure notice for %s", (error, notice) => {
  expect(aiFailureNotice(error, "AI run failed")).toBe(notice);
});

describe("AI run diagnostics", () => {
  const report = {
    perChapter: [
      { chapterTitle: "One", aiCliches: { chapterId: "1", findings: [], failed: true, errorMessage: "Parse error: x", rawResponseSample: "{bad" } },
      {
        chapterTitle: "Two",
        aiCliches: { chapterId: "2", findings: [{ phrase: "p" }], failed: false, errorMessage: "Response truncated; salvaged 1 complete finding via regex.", rawResponseSample: "[{" },
        aiShowVsTell: { chapterId: "2", findings: [], failed: true, errorMessage: "Model returned empty response after retry. Cloud model declined the request." },
      },
      { chapterTitle: "Three", aiCliches: { chapterId: "3", findings: [], failed: false } },
    ],
  } as unknown as ReviewReport;

  it("lists every result with a message, hard failures apart from salvages, for the clipboard", () => {
    const entries = aiDiagnostics(report);
    expect(entries.map((e) => [e.chapterTitle, e.analyzer, e.hard])).toEqual([
      ["One", "cliché", true],
      ["Two", "cliché", false],
      ["Two", "show-vs-tell", true],
    ]);
    expect(diagnosticsText(entries)).toBe(
      [
        "=== HARD FAILURES (no findings) ===",
        "",
        "--- Hard failure 1 ---\nChapter: One\nAnalyzer: cliché\nError: Parse error: x\nRaw response sample (first 500 chars):\n{bad",
        "",
        "--- Hard failure 2 ---\nChapter: Two\nAnalyzer: show-vs-tell\nError: Model returned empty response after retry. Cloud model declined the request.",
        "",
        "=== SALVAGED (findings recovered from truncated JSON) ===",
        "",
        "--- Salvage 1 ---\nChapter: Two\nAnalyzer: cliché\nError: Response truncated; salvaged 1 complete finding via regex.\nRaw response sample (first 500 chars):\n[{",
      ].join("\n"),
    );
  });
});
