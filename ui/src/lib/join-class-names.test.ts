import { expect, test } from "vitest";
import { joinClassNames } from "./join-class-names";

test.each([
  ["texts joined by single blanks", ["a", "b"], "a b"],
  ["false, empty and missing parts dropped", ["a", false, "", null, undefined, 0, "b"], "a b"],
  ["lists flattened", [["a", ["b"]], "c"], "a b c"],
  ["maps keep names whose condition holds", [{ a: true, b: false, c: 1 }], "a c"],
  ["the later of two padding classes wins", ["p-2", "p-4"], "p-4"],
  ["the later text colour wins, other classes stay", ["text-sm text-foreground", "text-destructive"], "text-sm text-destructive"],
  ["a token background overrides another", ["bg-primary", { "bg-muted": true }], "bg-muted"],
  ["classes of different properties both stay", ["px-2", "py-4"], "px-2 py-4"],
] as const)("%s", (_name, parts, expected) => {
  expect(joinClassNames(...(parts as unknown as Parameters<typeof joinClassNames>))).toBe(expected);
});
