// One failure text for a model server that is not there, and one for a model that is there but did
// not answer within the time it was given, whatever the proxy said about either.

export const AI_NOT_RUNNING_MESSAGE = "AI provider is not running — start Ollama or LM Studio and try again";

const NOT_RUNNING_SIGNS = ["Connection failed", "tcp connect"];

// The core's text for an exchange that ran out of time, before or during the answer.
const TIMED_OUT = /^Timed out after (\d+) ms\b/;

const saysNotRunning = (text: string) => NOT_RUNNING_SIGNS.some((sign) => text.includes(sign));

/** "90-second", "1-second", "10-minute", "2.5-minute": the time-out as the writer reads it. */
function timeoutLength(timeoutMs: number): string {
  const seconds = Math.round(timeoutMs / 1000);
  if (seconds < 120) return `${seconds}-second`;
  return `${Math.round((seconds / 60) * 10) / 10}-minute`;
}

/**
 * A model that took longer than its time-out. It is running (slow models on small machines take
 * minutes), so the writer learns the time it was given and where to give it more.
 */
export class AiTimeoutError extends Error {
  constructor(readonly timeoutMs: number) {
    super(
      // Short enough to stay whole in a three-line notice behind a feature's own prefix.
      `The model took longer than the ${timeoutLength(timeoutMs)} time-out. Raise Response Timeout in Settings.`,
    );
    this.name = "AiTimeoutError";
  }
}

function fromText(text: string): Error {
  const timedOut = TIMED_OUT.exec(text);
  if (timedOut) return new AiTimeoutError(Number(timedOut[1]));
  return new Error(saysNotRunning(text) ? AI_NOT_RUNNING_MESSAGE : text);
}

/**
 * Any failure of a client call as an error: a time-out becomes an `AiTimeoutError`; a refused
 * connection becomes the not-running error; another error stays as it is; a plain text (the
 * proxy's rejections are texts) becomes an error with that text.
 */
export function toAiError(failure: unknown): Error {
  if (failure instanceof AiTimeoutError) return failure;
  if (failure instanceof Error) {
    return TIMED_OUT.test(failure.message) || saysNotRunning(failure.message) ? fromText(failure.message) : failure;
  }
  return fromText(String(failure));
}

/**
 * The text to show as it stands for a failure that got no answer at all (the provider is not
 * running, or the model ran out of time); null for every other failure, which a feature words in
 * its own way. Takes an error or the text of one.
 */
export function noAnswerNotice(failure: unknown): string | null {
  if (failure instanceof AiTimeoutError) return failure.message;
  const text = failure instanceof Error ? failure.message : typeof failure === "string" ? failure : "";
  if (text === AI_NOT_RUNNING_MESSAGE) return text;
  return /^The model took longer than the .* time-out\. Raise Response Timeout in Settings\.$/.test(text) ? text : null;
}
