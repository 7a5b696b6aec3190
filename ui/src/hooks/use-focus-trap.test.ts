import { afterEach, describe, expect, test, vi } from "vitest";
import { isTabKey, tabWithin } from "./use-focus-trap";

afterEach(() => {
  document.body.innerHTML = "";
  vi.restoreAllMocks();
});

function box(): { root: HTMLElement; first: HTMLElement; middle: HTMLElement; last: HTMLElement; outside: HTMLElement } {
  document.body.innerHTML = `<button id="outside">Page</button>
    <div id="root" tabindex="-1"><button id="first">Report</button><button id="middle">Reject</button><button id="last">Close</button></div>`;
  const get = (id: string) => document.getElementById(id)!;
  return { root: get("root"), first: get("first"), middle: get("middle"), last: get("last"), outside: get("outside") };
}

const tab = (shiftKey = false) => new KeyboardEvent("keydown", { key: "Tab", shiftKey, cancelable: true });

describe("tabWithin", () => {
  test.each([
    ["Tab from the page goes to the first control", "outside", false, "first"],
    ["Shift+Tab from the page goes to the last control", "outside", true, "last"],
    ["Tab on the last control goes round to the first", "last", false, "first"],
    ["Shift+Tab on the first control goes round to the last", "first", true, "last"],
    ["Shift+Tab on the box itself (after a click on its text) goes to the last control", "root", true, "last"],
  ] as const)("%s, with its focus ring", (_case, from, shiftKey, to) => {
    const parts = box();
    parts[from].focus();
    const focus = vi.spyOn(HTMLElement.prototype, "focus");
    const event = tab(shiftKey);
    expect(tabWithin(parts.root, event)).toBe(true);
    expect(event.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(parts[to]);
    expect(focus).toHaveBeenCalledWith({ focusVisible: true });
  });

  test.each([
    ["Tab inside", "middle", false],
    ["Shift+Tab inside", "last", true],
    ["Tab on the box itself", "root", false],
  ] as const)("%s is left to the browser", (_case, from, shiftKey) => {
    const parts = box();
    parts[from].focus();
    const event = tab(shiftKey);
    expect(tabWithin(parts.root, event)).toBe(false);
    expect(event.defaultPrevented).toBe(false);
    expect(document.activeElement).toBe(parts[from]);
  });
});

describe("isTabKey", () => {
  test.each([
    [{ key: "Tab", code: "Tab" }, true],
    // Shift+Tab as the window's engine reports it.
    [{ key: "Unidentified", code: "Tab" }, true],
    [{ key: "Unidentified", code: "KeyQ" }, false],
    [{ key: "Enter", code: "Enter" }, false],
  ])("%o is %s", (event, expected) => {
    expect(isTabKey(event)).toBe(expected);
  });
});
