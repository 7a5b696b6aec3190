import { expect, test } from "vitest";
import { growingHeight } from "./growing-textarea";

const box = { lineHeight: 20, padding: 16, borders: 2 };

test.each([
  ["short text keeps the smallest height", 20, 3, 24, { height: 78, scrolls: false }],
  ["text between the limits is fitted", 116, 1, 24, { height: 118, scrolls: false }],
  ["text past the largest height scrolls", 1000, 1, 5, { height: 118, scrolls: true }],
])("%s", (_name, content, minRows, maxRows, expected) => {
  expect(growingHeight(content, box, minRows, maxRows)).toEqual(expected);
});
