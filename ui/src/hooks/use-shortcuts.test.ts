import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { buildShortcutSections } from "../lib/shortcut-sections";
import { modifierLabelFor } from "../lib/modifier-label";
import { keyCombination, useShortcuts } from "./use-shortcuts";

const press = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("keyCombination", () => {
  test.each([
    ["Ctrl+Shift+/ on a US layout", press("?", { ctrlKey: true, shiftKey: true }), "ctrl+?"],
    ["Ctrl+Shift+1 gives ctrl+!", press("!", { ctrlKey: true, shiftKey: true }), "ctrl+!"],
    ["Caps Lock with Ctrl+Shift+Q", press("Q", { ctrlKey: true, shiftKey: true }), "ctrl+shift+q"],
    ["the command key counts as ctrl", press("n", { metaKey: true }), "ctrl+n"],
    ["Ctrl+Alt+N (or AltGr)", press("n", { ctrlKey: true, altKey: true }), "ctrl+alt+n"],
    ["Ctrl+Escape names no key", press("Escape", { ctrlKey: true }), "ctrl"],
    ["a named key alone gives nothing", press("ArrowDown"), ""],
    ["Ctrl+,", press(",", { ctrlKey: true }), "ctrl+,"],
    ["Ctrl+0", press("0", { ctrlKey: true }), "ctrl+0"],
    ["Shift+@ drops shift", press("@", { shiftKey: true }), "@"],
    ["all modifiers in order", press("F", { shiftKey: true, altKey: true, ctrlKey: true }), "ctrl+shift+alt+f"],
  ])("%s", (_name, event, expected) => {
    expect(keyCombination(event)).toBe(expected);
  });
});

describe("useShortcuts", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  function fire(target: EventTarget, init: KeyboardEventInit) {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  }

  test("runs a bound action and prevents the default; unbound presses pass untouched", () => {
    const open = vi.fn();
    renderHook(() => useShortcuts({ "ctrl+?": open }));
    const bound = fire(document.body, { key: "?", ctrlKey: true, shiftKey: true });
    expect(open).toHaveBeenCalledTimes(1);
    expect(bound.defaultPrevented).toBe(true);
    const unbound = fire(document.body, { key: "!", ctrlKey: true, shiftKey: true });
    expect(unbound.defaultPrevented).toBe(false);
    expect(open).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["input", () => document.createElement("input")],
    ["text area", () => document.createElement("textarea")],
    [
      "editable content",
      () => {
        const div = document.createElement("div");
        div.contentEditable = "true";
        // jsdom does not derive isContentEditable from the attribute.
        Object.defineProperty(div, "isContentEditable", { value: true });
        return div;
      },
    ],
  ])("inside a %s only ctrl+s is handled", (_name, make) => {
    const field = make();
    document.body.appendChild(field);
    const tab = vi.fn();
    const save = vi.fn();
    renderHook(() => useShortcuts({ "ctrl+1": tab, "ctrl+s": save }));
    const blocked = fire(field, { key: "1", ctrlKey: true });
    expect(tab).not.toHaveBeenCalled();
    expect(blocked.defaultPrevented).toBe(false);
    const saved = fire(field, { key: "s", ctrlKey: true });
    expect(save).toHaveBeenCalledTimes(1);
    expect(saved.defaultPrevented).toBe(true);
  });

  test("a new map replaces the old one, and unmounting removes it", () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(({ map }) => useShortcuts(map), { initialProps: { map: { "ctrl+n": first } } });
    rerender({ map: { "ctrl+n": second } });
    fire(document.body, { key: "n", ctrlKey: true });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
    unmount();
    fire(document.body, { key: "n", ctrlKey: true });
    expect(second).toHaveBeenCalledTimes(1);
  });

  test("inherited object keys are no bindings", () => {
    renderHook(() => useShortcuts({}));
    const event = fire(document.body, { key: "constructor" });
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("modifierLabel and the shortcuts list", () => {
  test.each([
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Win32", "Ctrl"],
    [
      "the Linux web view",
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15",
      "Linux x86_64",
      "Ctrl",
    ],
    ["Mac user agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "", "⌘"],
    ["Mac platform", "Mozilla/5.0", "MacIntel", "⌘"],
  ])("%s", (_name, ua, platform, label) => {
    expect(modifierLabelFor(ua, platform)).toBe(label);
  });

  test("every keys text begins with the label except the last, which is Esc", () => {
    const sections = buildShortcutSections("Ctrl");
    expect(sections.map((s) => s.name)).toEqual(["Global", "Project Editor Tabs", "Draft Tab"]);
    const entries = sections.flatMap((s) => s.entries);
    expect(entries.slice(0, -1).every((e) => e.keys.startsWith("Ctrl + "))).toBe(true);
    expect(entries.at(-1)).toEqual({ keys: "Esc", action: "Exit focus mode" });
    expect(entries.find((e) => e.action === "Quick Capture (jot down an idea)")?.keys).toBe("Ctrl + Shift + Q");
    expect(sections[1].entries.map((e) => `${e.keys} ${e.action}`)).toEqual([
      "Ctrl + 1 Idea",
      "Ctrl + 2 Outline",
      "Ctrl + 3 Characters",
      "Ctrl + 4 World",
      "Ctrl + 5 Draft",
      "Ctrl + 6 Chat",
      "Ctrl + 7 Compass",
      "Ctrl + 8 Consistency",
      "Ctrl + 9 Timeline",
      "Ctrl + 0 Exports",
    ]);
  });
});
