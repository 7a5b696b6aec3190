// The book's node list asked for while the page is still starting, when it opens on the Draft tab:
// the list then arrives beside the project read instead of after it.
import { callCommand, type CommandAnswer } from "../../../core/commands";

type NodeList = Promise<CommandAnswer<"list_chapters">>;

/** How long an early list may wait for the tab: past that it may miss a change, so it is dropped. */
const FRESH_MS = 10_000;

let early: { projectId: string; list: NodeList; at: number } | null = null;

export function prefetchNodeList(projectId: string): void {
  const list = callCommand("list_chapters", { projectId });
  list.catch(() => undefined); // the tab's load reports a failure
  early = { projectId, list, at: Date.now() };
}

/** The early list of this book, handed out once and only soon after it was asked for. */
export function takePrefetchedNodeList(projectId: string): NodeList | null {
  const found = early;
  early = null;
  if (found === null || found.projectId !== projectId || Date.now() - found.at > FRESH_MS) return null;
  return found.list;
}
