// The question asked before a story-bible record is deleted. A record shared across a series lives
// in every book of it, so the question says that the delete reaches all of them.

/** `Delete "<name>"? This cannot be undone.`, with the series sentence for a shared record. */
export function deleteQuestion(name: string, seriesId: string | null | undefined, noun: string): string {
  const shared = seriesId ? ` This ${noun} is shared across the series: it will be removed from every book in the series.` : "";
  return `Delete "${name}"?${shared} This cannot be undone.`;
}
