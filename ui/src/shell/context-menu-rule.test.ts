import { afterAll, beforeAll, expect, test } from "vitest";
import { installContextMenuRule } from "./context-menu-rule";

let remove: () => void;
beforeAll(() => {
  remove = installContextMenuRule();
});
afterAll(() => remove());

test.each([
  ["the page", () => document.createElement("div"), true],
  ["an input", () => document.createElement("input"), false],
  ["a text area", () => document.createElement("textarea"), false],
  [
    "editable content",
    () => {
      const div = document.createElement("div");
      Object.defineProperty(div, "isContentEditable", { value: true });
      return div;
    },
    false,
  ],
])("a right-click on %s: menu suppressed = %s", (_name, make, suppressed) => {
  const target = make();
  document.body.appendChild(target);
  const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  expect(event.defaultPrevented).toBe(suppressed);
  target.remove();
});
