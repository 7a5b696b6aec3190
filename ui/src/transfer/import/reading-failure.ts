// Failures of a file being read, as the writer sees them: what is wrong with the file in the
// program's words, and the text of the library that found it only after them.

/** A failure for the writer: the program's words first, the library's text after them. */
export function readingFailure(words: string, cause: unknown): Error {
  const detail = cause instanceof Error ? cause.message : typeof cause === "string" ? cause : "";
  return new Error(detail.trim() === "" ? words : `${words} (Details: ${detail.trim()})`);
}
