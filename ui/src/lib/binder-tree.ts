// The binder as a tree: the core stores nodes flat (a parent link and a sort order among siblings);
// this module builds the tree, flattens it for display, gives the manuscript's reading order and owns
// the rules of which node type may hold which. Pure functions over the list `list_chapters` returns.
import { countWords } from "./word-count";

export type NodeType = "FOLDER" | "PART" | "CHAPTER" | "SCENE";

/** A binder node as the core sends it. */
export interface Chapter {
  id: string;
  projectId: string;
  title: string;
  content: string | null;
  sceneRef: unknown;
  sortOrder: number;
  nodeType: NodeType | string;
  parentId: string | null;
  collapsed: boolean;
  outlineActId: string | null;
  outlineSceneId: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface BinderTreeEntry {
  node: Chapter;
  children: BinderTreeEntry[];
}

export interface FlatBinderEntry {
  node: Chapter;
  depth: number;
  hasChildren: boolean;
}

const ROOT = "__root__";

const CONTAINS: Record<string, readonly string[] | "any"> = {
  FOLDER: "any",
  PART: ["CHAPTER", "FOLDER"],
  CHAPTER: ["SCENE"],
  SCENE: [],
};

/** Whether a node of `parentType` may hold a node of `childType`. */
export function canContain(childType: string, parentType: string): boolean {
  const rule = CONTAINS[parentType];
  if (rule === undefined) return false;
  return rule === "any" || rule.includes(childType);
}

/** Whether a node of this type holds prose. */
export function isTextNode(nodeType: string): boolean {
  return nodeType === "CHAPTER" || nodeType === "SCENE";
}

const parentKey = (node: Chapter) => (node.parentId ? node.parentId : ROOT);
const bySortOrder = (a: Chapter, b: Chapter) => a.sortOrder - b.sortOrder; // Array.sort is stable

/**
 * The tree of a flat node list. Nodes whose parent is missing from the list, or that sit in a parent
 * cycle, are placed at the top level after every real top-level node, each at most once.
 */
export function buildBinderTree(nodes: readonly Chapter[]): BinderTreeEntry[] {
  const groups = new Map<string, Chapter[]>();
  for (const node of nodes) {
    const key = parentKey(node);
    const group = groups.get(key);
    if (group) group.push(node);
    else groups.set(key, [node]);
  }
  for (const group of groups.values()) group.sort(bySortOrder);

  const placed = new Set<string>();
  const build = (node: Chapter): BinderTreeEntry => {
    placed.add(node.id);
    const children: BinderTreeEntry[] = [];
    for (const child of groups.get(node.id) ?? []) {
      if (!placed.has(child.id)) children.push(build(child));
    }
    return { node, children };
  };

  const tree: BinderTreeEntry[] = [];
  for (const node of groups.get(ROOT) ?? []) {
    if (!placed.has(node.id)) tree.push(build(node));
  }
  for (const node of [...nodes].sort(bySortOrder)) {
    if (!placed.has(node.id)) tree.push(build(node));
  }
  return tree;
}

/** A pre-order list of the tree; children of a collapsed node are left out unless told otherwise. */
export function flattenBinderTree(tree: readonly BinderTreeEntry[], respectCollapsed = true): FlatBinderEntry[] {
  const out: FlatBinderEntry[] = [];
  const walk = (entries: readonly BinderTreeEntry[], depth: number) => {
    for (const entry of entries) {
      out.push({ node: entry.node, depth, hasChildren: entry.children.length > 0 });
      if (!(respectCollapsed && entry.node.collapsed)) walk(entry.children, depth + 1);
    }
  };
  walk(tree, 0);
  return out;
}

/**
 * The list with a node the core has just made or changed put in, in the order `list_chapters`
 * answers (by sort order; among equal ones, older nodes first): a node already listed is replaced
 * where it stands or, when its sort order changed, moved; a new one goes after every node of the
 * same or a lower sort order. Every other node stays the same object, so counts remembered per node
 * object stay.
 */
export function withNode(nodes: readonly Chapter[], node: Chapter): Chapter[] {
  const at = nodes.findIndex((n) => n.id === node.id);
  if (at >= 0 && nodes[at].sortOrder === node.sortOrder) {
    const next = nodes.slice();
    next[at] = node;
    return next;
  }
  const rest = at >= 0 ? [...nodes.slice(0, at), ...nodes.slice(at + 1)] : nodes.slice();
  let place = rest.length;
  while (place > 0 && rest[place - 1].sortOrder > node.sortOrder) place -= 1;
  rest.splice(place, 0, node);
  return rest;
}

/** The chapters and scenes in the order the manuscript reads, fold state ignored. */
export function readingOrder(tree: readonly BinderTreeEntry[]): Chapter[] {
  return flattenBinderTree(tree, false)
    .map((entry) => entry.node)
    .filter((node) => isTextNode(node.nodeType));
}

/**
 * Every node of a flat list, of any type, in the order the manuscript reads (the binder depth
 * first, fold state ignored): for lists that also show parts and folders. The list's own order
 * counts sort orders within each parent, so it mixes the children of different parents.
 */
export function binderOrder(nodes: readonly Chapter[]): Chapter[] {
  return flattenBinderTree(buildBinderTree(nodes), false).map((entry) => entry.node);
}

function childrenMap(nodes: readonly Chapter[]): Map<string, string[]> {
  const map = new Map<string, string[]>();
  for (const node of nodes) {
    if (!node.parentId) continue;
    const list = map.get(node.parentId);
    if (list) list.push(node.id);
    else map.set(node.parentId, [node.id]);
  }
  return map;
}

/** The ids below a node at any depth, each once; a cycle ends the walk. */
function descendants(nodeId: string, nodes: readonly Chapter[]): Set<string> {
  const map = childrenMap(nodes);
  const seen = new Set<string>();
  const stack = [...(map.get(nodeId) ?? [])];
  while (stack.length > 0) {
    const id = stack.pop()!;
    if (seen.has(id)) continue;
    seen.add(id);
    stack.push(...(map.get(id) ?? []));
  }
  seen.delete(nodeId);
  return seen;
}

/** Whether a node may move under a new parent (null: the top level). */
export function canMoveNode(nodeId: string, newParentId: string | null, nodes: readonly Chapter[]): boolean {
  if (newParentId === null) return true;
  if (newParentId === nodeId) return false;
  const node = nodes.find((n) => n.id === nodeId);
  const parent = nodes.find((n) => n.id === newParentId);
  if (!node || !parent || !canContain(node.nodeType, parent.nodeType)) return false;
  return !descendants(nodeId, nodes).has(newParentId);
}

/** The words of a node and everything below it; 0 when the node is not in the tree. */
export function subtreeWordCount(nodeId: string, nodes: readonly Chapter[]): number {
  const find = (entries: readonly BinderTreeEntry[]): BinderTreeEntry | undefined => {
    for (const entry of entries) {
      if (entry.node.id === nodeId) return entry;
      const below = find(entry.children);
      if (below) return below;
    }
    return undefined;
  };
  const entry = find(buildBinderTree(nodes));
  if (!entry) return 0;
  const sum = (e: BinderTreeEntry): number =>
    (e.node.content && e.node.content.trim() !== "" ? countWords(e.node.content) : 0) +
    e.children.reduce((total, child) => total + sum(child), 0);
  return sum(entry);
}

/** The number of nodes below a node at any depth. */
export function descendantCount(nodeId: string, nodes: readonly Chapter[]): number {
  return descendants(nodeId, nodes).size;
}
