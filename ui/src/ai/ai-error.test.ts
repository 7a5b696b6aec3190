import { expect, test } from "vitest";
import { AI_NOT_RUNNING_MESSAGE, AiTimeoutError, noAnswerNotice, toAiError } from "./ai-error";

const timedOut = (length: string) =>
  `The model took longer than the ${length} time-out. Raise Response Timeout in Settings.`;

const own = new Error("AI provider error: 500 boom");

test.each([
  { name: "a text saying the connection failed", failure: "Connection failed: Couldn't connect to server", message: AI_NOT_RUNNING_MESSAGE },
  { name: "a text with tcp connect", failure: "error trying to connect: tcp connect error", message: AI_NOT_RUNNING_MESSAGE },
  { name: "an error saying the connection failed", failure: new Error("Connection failed: Timeout was reached"), message: AI_NOT_RUNNING_MESSAGE },
  { name: "an error with tcp connect", failure: new TypeError("tcp connect refused"), message: AI_NOT_RUNNING_MESSAGE },
  { name: "a time-out before the answer", failure: "Timed out after 90000 ms waiting for the answer", message: timedOut("90-second") },
  { name: "a time-out while reading, as an error", failure: new Error("Timed out after 150000 ms reading the answer"), message: timedOut("2.5-minute") },
  { name: "a time-out of one second", failure: "Timed out after 1000 ms waiting for the answer", message: timedOut("1-second") },
  { name: "a time-out of ten minutes", failure: "Timed out after 600000 ms reading the answer", message: timedOut("10-minute") },
  { name: "time-out words elsewhere in a text are another text", failure: "AI provider error: 500 Timed out after 5 ms", message: "AI provider error: 500 Timed out after 5 ms" },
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

test("a time-out is its own kind of error, kept as it is when mapped again", () => {
  const error = toAiError("Timed out after 90000 ms waiting for the answer");
  expect(error).toBeInstanceOf(AiTimeoutError);
  expect((error as AiTimeoutError).timeoutMs).toBe(90000);
  expect(toAiError(error)).toBe(error);
});

test.each([
  { name: "the not-running error", failure: new Error(AI_NOT_RUNNING_MESSAGE), notice: AI_NOT_RUNNING_MESSAGE },
  { name: "a time-out error", failure: new AiTimeoutError(90000), notice: timedOut("90-second") },
  { name: "the text of a time-out error", failure: timedOut("5-minute"), notice: timedOut("5-minute") },
  { name: "the not-running text", failure: AI_NOT_RUNNING_MESSAGE, notice: AI_NOT_RUNNING_MESSAGE },
  { name: "a provider error", failure: new Error("AI provider error: 500 boom"), notice: null },
  { name: "the core's raw time-out text (not yet mapped)", failure: "Timed out after 5 ms waiting for the answer", notice: null },
  { name: "nothing", failure: undefined, notice: null },
])("the notice of $name", ({ failure, notice }) => {
  expect(noAnswerNotice(failure)).toBe(notice);
});
