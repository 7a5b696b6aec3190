import { afterEach, describe, expect, test, vi } from "vitest";
import {
  countLabel,
  defaultMoveFileName,
  ensureMoveExtension,
  errorText,
  formatMoveSize,
  moveSummary,
  platformLabel,
} from "./move-format";

afterEach(() => vi.useRealTimers());

describe("move file names", () => {
  test.each([
    ["Backup", "Backup.tallowind-move"],
    ["/home/a/Backup.tallowind-move", "/home/a/Backup.tallowind-move"],
    ["Backup.TALLOWIND-MOVE", "Backup.TALLOWIND-MOVE"],
    ["All.zip", "All.zip.tallowind-move"],
    ["my.tallowind-move.bak", "my.tallowind-move.bak.tallowind-move"],
  ])("%s is saved as %s", (chosen, saved) => {
    expect(ensureMoveExtension(chosen)).toBe(saved);
  });

  test("the default name carries today's date in UTC, even late in the evening west of Greenwich", () => {
    // 23:30 in Los Angeles on 1 March is already 2 March in UTC.
    expect(defaultMoveFileName(new Date("2026-03-01T23:30:00-08:00"))).toBe("Tallowind-move-2026-03-02.tallowind-move");
  });
});

describe("what the dialogs show", () => {
  test.each([
    [0, "1 KB"],
    [500, "1 KB"],
    [1536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_572_864, "1.5 MB"],
    [2_147_483_648, "2.00 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatMoveSize(bytes)).toBe(text);
  });

  test("counts take the singular for one and the locale's separators", () => {
    expect(countLabel(1, "project")).toBe("1 project");
    expect(countLabel(0, "project")).toBe("0 projects");
    expect(countLabel(12345, "project")).toBe(`${(12345).toLocaleString()} projects`);
    expect(countLabel(2, "custom font")).toBe("2 custom fonts");
    expect(moveSummary({ projects: 1, chapters: 1, characters: 1 })).toBe("1 project, 1 chapter, 1 character");
  });

  test.each([
    ["windows", "Windows"],
    ["macos", "Mac"],
    ["linux", "Linux"],
    ["haiku", "haiku"],
    ["constructor", "constructor"],
  ])("platform %s reads %s", (platform, label) => {
    expect(platformLabel(platform)).toBe(label);
  });

  test("a failure reads as its text, its message, or a fixed sentence", () => {
    expect(errorText("This move file is damaged.")).toBe("This move file is damaged.");
    expect(errorText(new Error("disk full"))).toBe("disk full");
    expect(errorText({ code: 5 })).toBe("Something went wrong.");
  });
});
