// Readers of a streamed model answer, fed the channel's messages one by one. The network may cut a
// line or an event anywhere, so each reader keeps the unterminated tail of one message and puts it
// in front of the next, and reads what is left when the stream ends: no text is lost at a seam.
// "\r\n" counts as "\n". Pieces that do not parse, or parse to another shape, add nothing. A
// stream that brought no text but an error object (a server answers 200 and then
// {"error":"model not loaded"}) fails with the server's error text instead of ending empty.

/** Receives the whole answer so far (never a piece), each time it grows. */
export type OnUpdate = (text: string) => void;

export interface StreamReader {
  /** One channel message. */
  push(message: unknown): void;
  /** Reads the leftover tail and returns the whole answer. */
  finish(): string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function parseOrNull(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/**
 * The server's error text of a parsed answer or stream piece: `error` as a text, or the `message`
 * of an `error` object; null when there is none.
 */
export function serverErrorOf(value: unknown): string | null {
  const error = isRecord(value) ? value.error : undefined;
  if (typeof error === "string" && error.trim() !== "") return error;
  const message = isRecord(error) ? error.message : undefined;
  if (typeof message === "string" && message.trim() !== "") return message;
  return error === undefined || error === null ? null : JSON.stringify(error);
}

/** The content piece of one Ollama line: `message.content`. */
function ollamaPiece(value: unknown): string {
  const message = isRecord(value) ? value.message : undefined;
  const content = isRecord(message) ? message.content : undefined;
  return typeof content === "string" ? content : "";
}

/** The content piece of one LM Studio event data: `choices[0].delta.content`. */
function lmStudioPiece(value: unknown): string {
  const choices = isRecord(value) ? value.choices : undefined;
  const first = Array.isArray(choices) ? choices[0] : undefined;
  const delta = isRecord(first) ? first.delta : undefined;
  const content = isRecord(delta) ? delta.content : undefined;
  return typeof content === "string" ? content : "";
}

/**
 * Splits carried text plus a new message at `separator` after turning "\r\n" into "\n"; the last
 * piece is the new carry. A lone "\r" at the end stays in the carry, in case its "\n" comes next.
 */
function makeSplitter(separator: string) {
  let carry = "";
  return {
    next(message: string): string[] {
      const pieces = (carry + message).replace(/\r\n/g, "\n").split(separator);
      carry = pieces.pop() ?? "";
      return pieces;
    },
    rest(): string {
      const rest = carry.replace(/\r\n/g, "\n");
      carry = "";
      return rest;
    },
  };
}

function accumulator(onUpdate: OnUpdate) {
  let answer = "";
  let serverError: string | null = null;
  return {
    /** One parsed piece: its content, else the first error text it carries. */
    read(value: unknown, piece: string) {
      if (piece === "") {
        serverError ??= serverErrorOf(value);
        return;
      }
      answer += piece;
      onUpdate(answer);
    },
    /** The whole answer; fails with the server's error when that was all the stream held. */
    finish(): string {
      if (answer === "" && serverError !== null) throw new Error(serverError);
      return answer;
    },
  };
}

/** Ollama streams one JSON object per line; `message.content` of each holds the next piece. */
export function createOllamaStreamReader(onUpdate: OnUpdate): StreamReader {
  const lines = makeSplitter("\n");
  const answer = accumulator(onUpdate);
  const read = (line: string) => {
    if (line.trim() === "") return;
    const value = parseOrNull(line);
    answer.read(value, ollamaPiece(value));
  };
  return {
    push(message) {
      if (typeof message === "string") lines.next(message).forEach(read);
    },
    finish() {
      read(lines.rest());
      return answer.finish();
    },
  };
}

/**
 * LM Studio streams server-sent events separated by an empty line; each "data:" line holds a JSON
 * chunk whose `choices[0].delta.content` is the next piece, and "data: [DONE]" ends the stream. A
 * failing server may answer a bare JSON object instead of events; it is read for its error.
 */
export function createLmStudioStreamReader(onUpdate: OnUpdate): StreamReader {
  const events = makeSplitter("\n\n");
  const answer = accumulator(onUpdate);
  const read = (event: string) => {
    const whole = event.trim();
    if (whole.startsWith("{")) {
      answer.read(parseOrNull(whole), "");
      return;
    }
    for (const raw of event.split("\n")) {
      const line = raw.trim();
      if (!line.startsWith("data:")) continue;
      const data = line.slice(5).trim();
      if (data === "" || data === "[DONE]") continue;
      const value = parseOrNull(data);
      answer.read(value, lmStudioPiece(value));
    }
  };
  return {
    push(message) {
      if (typeof message === "string") events.next(message).forEach(read);
    },
    finish() {
      read(events.rest());
      return answer.finish();
    },
  };
}
