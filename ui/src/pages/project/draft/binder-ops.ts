// The pure parts of the binder's operations: where a new node goes, what a change of type moves,
// which sections a node may move to, the order a drop gives, and the texts that ask before a loss.
import { canContain, canMoveNode, descendantCount, isTextNode, type Chapter } from "../../../lib/binder-tree";

export const NODE_TYPES = ["FOLDER", "PART", "CHAPTER", "SCENE"] as const;
export type DraftNodeType = (typeof NODE_TYPES)[number];

/** "Folder", "Part", "Chapter", "Scene". */
export function nodeTypeName(nodeType: string): string {
  const lower = nodeType.toLowerCase();
  return lower.charAt(0).toUpperCase() + lower.slice(1);
}

const byId = (nodes: readonly Chapter[]) => new Map(nodes.map((node) => [node.id, node]));

/** The first node, from `startId` up through its ancestors, that may hold `childType`; null: top level. */
export function climbToHolder(nodes: readonly Chapter[], startId: string | null, childType: string): string | null {
  const index = byId(nodes);
  const seen = new Set<string>();
  let current = startId ? index.get(startId) : undefined;
  while (current && !seen.has(current.id)) {
    if (canContain(childType, current.nodeType)) return current.id;
    seen.add(current.id);
    current = current.parentId ? index.get(current.parentId) : undefined;
  }
  return null;
}

/**
 * The parent of a node created from the create dialog: the search starts at the open node's parent
 * when a chapter or scene is open, at the open node when a container is open, nowhere otherwise.
 */
export function placementParentId(nodes: readonly Chapter[], open: Chapter | null, newType: string): string | null {
  if (!open) return null;
  const start = isTextNode(open.nodeType) ? open.parentId : open.id;
  return climbToHolder(nodes, start, newType);
}

/** The types the "Add Child" submenu offers for a node, in menu order. */
export function addChildTypes(nodeType: string): DraftNodeType[] {
  return (["CHAPTER", "SCENE", "FOLDER"] as const).filter((type) => canContain(type, nodeType));
}

/** "New Chapter", "New Scene", "New Folder". */
export const newChildTitle = (nodeType: string) => `New ${nodeTypeName(nodeType)}`;

export interface TypeChangePlan {
  /** The node's parent after the change (null: top level). */
  parentId: string | null;
  /** Direct children the new type may not hold; they move to `parentId`. */
  movedChildIds: string[];
}

/** What changing a node's type moves: the node to the nearest ancestor that may hold it, and its misfit children beside it. */
export function typeChangePlan(nodes: readonly Chapter[], nodeId: string, newType: string): TypeChangePlan {
  const node = nodes.find((n) => n.id === nodeId);
  const parentId = climbToHolder(nodes, node?.parentId ?? null, newType);
  const movedChildIds = nodes
    .filter((n) => n.parentId === nodeId && !canContain(n.nodeType, newType))
    .sort((a, b) => a.sortOrder - b.sortOrder)
    .map((n) => n.id);
  return { parentId, movedChildIds };
}

/** Whether a change of type would take prose out of the reading order, so the writer is asked first. */
export function typeChangeHidesProse(node: Chapter, newType: string): boolean {
  return isTextNode(node.nodeType) && !isTextNode(newType) && (node.content ?? "").trim() !== "";
}

const SECTION_TYPES = new Set(["PART", "FOLDER"]);
const SCENE_SECTION_TYPES = new Set(["PART", "FOLDER", "CHAPTER"]);

export interface MoveTarget {
  node: Chapter;
  /** The node's current parent: listed, not offered. */
  current: boolean;
}

/**
 * The sections a node may move into, by title: parts and folders, and for a scene the chapters too,
 * so that a scene left outside any chapter (after its chapter became a part) can be put back.
 */
export function moveTargets(nodes: readonly Chapter[], nodeId: string): MoveTarget[] {
  const node = nodes.find((n) => n.id === nodeId);
  if (!node) return [];
  const sectionTypes = node.nodeType === "SCENE" ? SCENE_SECTION_TYPES : SECTION_TYPES;
  return nodes
    .filter((n) => sectionTypes.has(n.nodeType) && canMoveNode(nodeId, n.id, nodes))
    .sort((a, b) => a.title.localeCompare(b.title))
    .map((n) => ({ node: n, current: n.id === node.parentId }));
}

/**
 * The new order of a parent's children after a drop of `draggedId` on `targetId`: the dragged node
 * takes the target's place. Null when nothing changes or the two have different parents (a node
 * changes parent through "Move to section", never by a drop).
 */
export function reorderAfterDrop(
  nodes: readonly Chapter[],
  draggedId: string,
  targetId: string,
): { parentId: string | null; chapterIds: string[] } | null {
  if (draggedId === targetId) return null;
  const index = byId(nodes);
  const dragged = index.get(draggedId);
  const target = index.get(targetId);
  if (!dragged || !target) return null;
  const parentId = target.parentId || null;
  if ((dragged.parentId || null) !== parentId) return null;
  const siblings = nodes.filter((n) => (n.parentId || null) === parentId).sort((a, b) => a.sortOrder - b.sortOrder);
  const at = siblings.findIndex((n) => n.id === targetId);
  const ids = siblings.map((n) => n.id).filter((id) => id !== draggedId);
  ids.splice(at < 0 ? ids.length : at, 0, draggedId);
  return { parentId, chapterIds: ids };
}

const plural = (count: number, word: string) => `${count.toLocaleString()} ${word}${count === 1 ? "" : "s"}`;

/** The question asked before a delete, naming everything below the node that goes with it. */
export function deleteQuestion(nodes: readonly Chapter[], node: Chapter): string {
  const title = node.title.trim() || "this item";
  const below = new Set<string>();
  const stack = [node.id];
  while (stack.length > 0) {
    const id = stack.pop()!;
    for (const child of nodes) {
      if (child.parentId === id && !below.has(child.id) && child.id !== node.id) {
        below.add(child.id);
        stack.push(child.id);
      }
    }
  }
  const items = descendantCount(node.id, nodes);
  const chars = [node, ...nodes.filter((n) => below.has(n.id))].reduce(
    (sum, n) => sum + [...(n.content ?? "").trim()].length,
    0,
  );
  let what = "";
  if (items > 0 && chars > 0) what = ` It contains ${plural(items, "item")} and ${plural(chars, "character")} of prose that will be lost.`;
  else if (items > 0) what = ` It contains ${plural(items, "item")} that will be lost.`;
  else if (chars > 0) what = ` It contains ${plural(chars, "character")} of prose that will be lost.`;
  return `Delete "${title}"?${what} This cannot be undone.`;
}

/** The two parts of a split at the caret; null when the caret is missing, at the start or at the end. */
export function splitText(text: string, caret: number | null): { first: string; second: string } | null {
  if (caret === null || caret <= 0 || caret >= text.length) return null;
  return { first: text.slice(0, caret).trimEnd(), second: text.slice(caret).trimStart() };
}

/** "Snapshot 13/12/2026, 14:05:00" in the system's format. */
export const snapshotLabel = (prefix: string, at: Date = new Date()) => `${prefix} ${at.toLocaleString()}`;

/** The notes the panel lists: with a node open, its own and the unattached ones; else all. */
export function visibleNotes<N extends { chapterId: string | null }>(notes: readonly N[], openId: string | null): N[] {
  if (!openId) return [...notes];
  return notes.filter((note) => !note.chapterId || note.chapterId === openId);
}
