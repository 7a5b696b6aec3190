// Work that belongs to an open book rather than to the tab it was started from (a long AI run keeps
// going while the writer is in another tab) and stops when the writer leaves the book. The
// workspace calls `leaveBook` when it closes a book; the work registers how to stop itself.

const stops = new Map<string, Set<() => void>>();

/** Registers how to stop a piece of the book's work; the returned function unregisters it. */
export function whileBookOpen(projectId: string, stop: () => void): () => void {
  let set = stops.get(projectId);
  if (!set) {
    set = new Set();
    stops.set(projectId, set);
  }
  set.add(stop);
  return () => {
    const current = stops.get(projectId);
    current?.delete(stop);
    if (current?.size === 0) stops.delete(projectId);
  };
}

/** Stops every piece of the book's work (the writer left the book). */
export function leaveBook(projectId: string): void {
  const set = stops.get(projectId);
  stops.delete(projectId);
  for (const stop of set ?? []) stop();
}
