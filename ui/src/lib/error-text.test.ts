import { expect, test } from "vitest";
import { errorText } from "./error-text";

test.each([
  { name: "an error gives its message", failure: new Error("boom"), text: "boom" },
  { name: "the core's plain text stays as it is", failure: "plain", text: "plain" },
])("$name", ({ failure, text }) => {
  expect(errorText(failure)).toBe(text);
});
