import { describe, expect, test } from "vitest";
import { buildShortcutSections } from "../../lib/shortcut-sections";
import { initialTab, isEmptyProject, parseWelcomeStats, statBadgeText, TAB_LABELS, tabHotkeys } from "./workspace-tabs";

describe("the first tab", () => {
  test.each([
    [null, "draft"],
    ["idea", "idea"],
    ["sessions", "sessions"],
    ["draft", "draft"],
    ["nonsense", "draft"],
    ["", "draft"],
  ])("tab parameter %j starts on %s", (param, tab) => {
    expect(initialTab(param)).toBe(tab);
  });

  test.each([
    [0, 0, null, true],
    [0, 0, { acts: [] }, true],
    [0, 0, { title: "no acts" }, true],
    [0, 0, "not an object", true],
    [0, 0, { acts: "broken" }, true],
    [1, 0, null, false],
    [0, 1, null, false],
    [0, 0, { acts: [{ title: "Act I" }] }, false],
  ])("chapters %i, characters %i, outline %j: empty is %s", (chapters, characters, outline, empty) => {
    expect(isEmptyProject(chapters, characters, outline)).toBe(empty);
  });
});

test("ten hotkeys: Review and Sessions have none, Timeline takes 9 and Exports 0", () => {
  const keys = Object.fromEntries(tabHotkeys());
  expect(keys).toEqual({
    "ctrl+1": "idea",
    "ctrl+2": "outline",
    "ctrl+3": "characters",
    "ctrl+4": "worldbuilding",
    "ctrl+5": "draft",
    "ctrl+6": "chat",
    "ctrl+7": "compass",
    "ctrl+8": "consistency",
    "ctrl+9": "timeline",
    "ctrl+0": "exports",
  });
});

describe("the import greeting's counts", () => {
  test.each([
    [null, null],
    ["not json", null],
    ["[1,2]", null],
    ["3", null],
    ['{"chapters":3,"characters":1}', { chapters: 3, characters: 1 }],
  ])("%j reads as %j", (text, stats) => {
    expect(parseWelcomeStats(text)).toEqual(stats);
  });

  test.each([
    ["chapters", 1, "1 chapter"],
    ["chapters", 3, "3 chapters"],
    ["chapters", 0, "0 chapters"],
    ["research", 1, "1 research"],
  ])("%s x %i reads %j", (key, count, text) => {
    expect(statBadgeText(key, count)).toBe(text);
  });
});

test("the shortcuts list shows the same ten tab keys the workspace binds", () => {
  const section = buildShortcutSections("Ctrl").find((s) => s.name === "Project Editor Tabs");
  const listed = section?.entries.map((entry) => [entry.keys, entry.action]);
  const bound = tabHotkeys().map(([combination, tab]) => [`Ctrl + ${combination.slice("ctrl+".length)}`, TAB_LABELS[tab]]);
  expect(listed).toEqual(bound);
});
