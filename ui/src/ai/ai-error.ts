// One failure text for a model server that is not there, whatever the proxy said about it.

export const AI_NOT_RUNNING_MESSAGE = "AI provider is not running — start Ollama or LM Studio and try again";

const NOT_RUNNING_SIGNS = ["Connection failed", "tcp connect"];

const saysNotRunning = (text: string) => NOT_RUNNING_SIGNS.some((sign) => text.includes(sign));

/**
 * Any failure of a client call as an error: a refused or timed-out connection becomes the
 * not-running error; another error stays as it is; a plain text (the proxy's rejections are texts)
 * becomes an error with that text.
 */
export function toAiError(failure: unknown): Error {
  if (failure instanceof Error) {
    return saysNotRunning(failure.message) ? new Error(AI_NOT_RUNNING_MESSAGE) : failure;
  }
  const text = String(failure);
  return new Error(saysNotRunning(text) ? AI_NOT_RUNNING_MESSAGE : text);
}
