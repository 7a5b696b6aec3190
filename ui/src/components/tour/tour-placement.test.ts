import { describe, expect, test } from "vitest";
import { isInView, placePopover, type AnchorRect } from "./tour-placement";

const rect = (left: number, top: number, width: number, height: number): AnchorRect => ({
  left,
  top,
  width,
  height,
  right: left + width,
  bottom: top + height,
});

const viewport = { width: 1280, height: 800 };

describe("placePopover", () => {
  test.each([
    ["bottom", rect(500, 100, 100, 40), { top: 152, left: 390 }],
    ["top", rect(500, 400, 100, 40), { top: 208, left: 390 }],
    ["left", rect(700, 400, 100, 40), { top: 330, left: 368 }],
    ["right", rect(300, 400, 100, 40), { top: 330, left: 412 }],
    // Near the right edge the left edge is held at width - 332.
    ["bottom", rect(1250, 100, 20, 20), { top: 132, left: 948 }],
    // Near the top with "top" placement the top is held at 12.
    ["top", rect(500, 30, 100, 40), { top: 12, left: 390 }],
    // Near the left and bottom edges.
    ["left", rect(10, 790, 20, 20), { top: 608, left: 12 }],
  ] as const)("%s of %j goes to %j", (placement, anchor, expected) => {
    expect(placePopover(anchor, placement, viewport)).toEqual(expected);
  });

  test("a window too small for the popover keeps it 12 pixels from the top left", () => {
    expect(placePopover(rect(100, 100, 10, 10), "bottom", { width: 200, height: 100 })).toEqual({ top: 12, left: 12 });
  });
});

test.each([
  [rect(0, 0, 100, 100), true],
  [rect(10, 700, 100, 100), true],
  [rect(10, 750, 100, 100), false],
  [rect(10, -5, 100, 100), false],
])("%j in view: %s", (anchor, inView) => {
  expect(isInView(anchor, viewport)).toBe(inView);
});
