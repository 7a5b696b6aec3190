/** A failure as text: an error's message, or the rejection's own text form. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
