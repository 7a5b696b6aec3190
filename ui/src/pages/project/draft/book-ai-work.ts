// The Draft tab's AI work of each book, kept beside the tab rather than in it: a Polish on a slow
// local model may answer while the writer is in the Chat tab or in another book, and what it leaves
// (the chapter it works on, the proposal to review, the walk-ons to name) waits here until that
// book's Draft tab shows again. Kept for the session; a book's entry goes once nothing waits.
import { useSyncExternalStore } from "react";
import type { PlaceholderQueue } from "./ai-placeholders";
import type { DraftAiAccess } from "./draft-ai-access";
import { forwardCalls } from "./stable-calls";
import type { Proposal } from "./proposal";

export interface BookAiWork {
  /** The node an AI action works on, or none. */
  workingNodeId: string | null;
  pendingProposal: Proposal | null;
  placeholderQueue: PlaceholderQueue | null;
}

const IDLE: BookAiWork = { workingNodeId: null, pendingProposal: null, placeholderQueue: null };
const books = new Map<string, BookAiWork>();
const listeners = new Set<() => void>();

/** The book's AI work now; the same object until it changes. */
export function bookAiWork(projectId: string): BookAiWork {
  return books.get(projectId) ?? IDLE;
}

export function changeBookAiWork(projectId: string, change: Partial<BookAiWork>): void {
  const next = { ...bookAiWork(projectId), ...change };
  if (next.workingNodeId === null && next.pendingProposal === null && next.placeholderQueue === null) books.delete(projectId);
  else books.set(projectId, next);
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useBookAiWork(projectId: string): BookAiWork {
  return useSyncExternalStore(subscribe, () => bookAiWork(projectId));
}

// The Draft tab showing each book, once its nodes are loaded.
const shown = new Map<string, DraftAiAccess>();

/** The tab registers itself as showing the book; the returned function unregisters it. */
export function showDraftOf(projectId: string, access: DraftAiAccess): () => void {
  shown.set(projectId, access);
  return () => {
    if (shown.get(projectId) === access) shown.delete(projectId);
  };
}

/**
 * The access an action started from `started` reaches the book through: the Draft tab that shows
 * the book now, else `started` (whose node list outlives its tab). A draft that streams on while
 * the writer leaves the tab and comes back thus shows in the tab built again.
 */
export function bookAccess(projectId: string, started: DraftAiAccess): DraftAiAccess {
  return forwardCalls(() => shown.get(projectId) ?? started);
}
