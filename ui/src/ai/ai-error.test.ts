import { expect, test } from "vitest";
import { AI_NOT_RUNNING_MESSAGE, toAiError } from "./ai-error";

const own = new Error("AI provider error: 500 boom");

test.each([
  { name: "a text saying the connection failed", failure: "Connection failed: Couldn't connect to server", message: AI_NOT_RUNNING_MESSAGE },
  { name: "a text with tcp connect", failure: "error trying to connect: tcp connect error", message: AI_NOT_RUNNING_MESSAGE },
  { name: "an error saying the connection failed", failure: new Error("Connection failed: Timeout was reached"), message: AI_NOT_RUNNING_MESSAGE },
  { name: "an error with tcp connect", failure: new TypeError("tcp connect refused"), message: AI_NOT_RUNNING_MESSAGE },
  { name: "another text", failure: "Response too large (max 52428800 bytes)", message: "Response too large (max 52428800 bytes)" },
  { name: "a phrase in other letter case is another text", failure: "connection failed", message: "connection failed" },
  { name: "a value that is not text", failure: 42, message: "42" },
  { name: "nothing", failure: undefined, message: "undefined" },
])("$name", ({ failure, message }) => {
  const error = toAiError(failure);
  expect(error).toBeInstanceOf(Error);
  expect(error.message).toBe(message);
});

test("another error object is handed on as it is", () => {
  expect(toAiError(own)).toBe(own);
});
