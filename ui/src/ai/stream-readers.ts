// Readers of a streamed model answer, fed the channel's messages one by one. The network may cut a
// line or an event anywhere, so each reader keeps the unterminated tail of one message and puts it
// in front of the next, and reads what is left when the stream ends: no text is lost at a seam.
// "\r\n" counts as "\n". Pieces that do not parse, or parse to another shape, add nothing.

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

/** The content piece of one Ollama line: `message.content`. */
function ollamaPiece(line: string): string {
  const value = parseOrNull(line);
  const message = isRecord(value) ? value.message : undefined;
  const content = isRecord(message) ? message.content : undefined;
  return typeof content === "string" ? content : "";
}

/** The content piece of one LM Studio event data: `choices[0].delta.content`. */
function lmStudioPiece(data: string): string {
  const value = parseOrNull(data);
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
  return {
    add(piece: string) {
      if (piece === "") return;
      answer += piece;
      onUpdate(answer);
    },
    get text() {
      return answer;
    },
  };
}

/** Ollama streams one JSON object per line; `message.content` of each holds the next piece. */
export function createOllamaStreamReader(onUpdate: OnUpdate): StreamReader {
  const lines = makeSplitter("\n");
  const answer = accumulator(onUpdate);
  const read = (line: string) => {
    if (line.trim() !== "") answer.add(ollamaPiece(line));
  };
  return {
    push(message) {
      if (typeof message === "string") lines.next(message).forEach(read);
    },
    finish() {
      read(lines.rest());
      return answer.text;
    },
  };
}

/**
 * LM Studio streams server-sent events separated by an empty line; each "data:" line holds a JSON
 * chunk whose `choices[0].delta.content` is the next piece, and "data: [DONE]" ends the stream.
 */
export function createLmStudioStreamReader(onUpdate: OnUpdate): StreamReader {
  const events = makeSplitter("\n\n");
  const answer = accumulator(onUpdate);
  const read = (event: string) => {
    for (const raw of event.split("\n")) {
      const line = raw.trim();
      if (!line.startsWith("data:")) continue;
      const data = line.slice(5).trim();
      if (data === "" || data === "[DONE]") continue;
      answer.add(lmStudioPiece(data));
    }
  };
  return {
    push(message) {
      if (typeof message === "string") events.next(message).forEach(read);
    },
    finish() {
      read(events.rest());
      return answer.text;
    },
  };
}
