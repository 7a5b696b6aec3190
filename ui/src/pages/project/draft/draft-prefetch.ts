// The book's node list asked for while the page is still starting, when it opens on the Draft tab:
// the list then arrives beside the project read instead of after it.
import { callCommand, type CommandAnswer } from "../../../core/commands";

type NodeList = Promise<CommandAnswer<"list_chapters">>;

/** How long an early list may wait for the tab: past that it may miss a change, so it is dropped. */
const FRESH_MS = 10_000;

let early: { projectId: string; list: NodeList; at: number } | null = null;

/**
 * Whether the tab has loaded a book since the page started. The early read is meant for the tab's
 * first showing: asked for after that (a loaded machine showed the tab first), it would wait for a
 * later showing, by when the book may have changed (a consistency fix in another tab), so it is not
 * made.
 */
let tabLoaded = false;

export function prefetchNodeList(projectId: string): void {
  if (tabLoaded) return;
  const list = callCommand("list_chapters", { projectId });
  list.catch(() => undefined); // the tab's load reports a failure
  early = { projectId, list, at: Date.now() };
}

/**
 * The early list of this book, handed out once and only soon after it was asked for. Every load of
 * the tab asks, even one that reads afresh, so that no early list outlives it.
 */
export function takePrefetchedNodeList(projectId: string): NodeList | null {
  const found = early;
  early = null;
  tabLoaded = true;
  if (found === null || found.projectId !== projectId || Date.now() - found.at > FRESH_MS) return null;
  return found.list;
}
