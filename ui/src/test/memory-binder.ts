// An in-memory binder and project for tests of the outline links: the commands behave as the core's
// do (create appends, update merges the given fields, lists answer copies), and every write is
// recorded in order. A command named in `failOn` fails once it is reached that many times.
import type { Chapter } from "../core/records/chapters";
import type { Project } from "../core/records/projects";
import type { OutlineSyncIo } from "../lib/outline/outline-sync";
import type { BinderIo, NewNode, NodeChange } from "../lib/outline/scaffold";
import { chapterRecord, projectRecord } from "./project-fixtures";

export type Write =
  | { command: "create"; input: NewNode }
  | { command: "update"; id: string; input: NodeChange }
  | { command: "saveOutline"; outline: unknown };

export interface MemoryBinder {
  nodes: Chapter[];
  project: Project;
  writes: Write[];
  io: BinderIo & OutlineSyncIo;
  /** Makes the n-th (from 1) write of this kind fail. */
  failOn: { command: Write["command"]; nth: number } | null;
}

/** A node of the binder: a CHAPTER at the top level unless told. */
export const node = (id: string, overrides: Partial<Chapter> = {}): Chapter =>
  chapterRecord({ id, title: id, projectId: "p1", nodeType: "CHAPTER", parentId: null, sortOrder: 0, ...overrides });

const clone = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

export function memoryBinder(nodes: Chapter[], outline: unknown): MemoryBinder {
  let created = 0;
  const counts: Record<string, number> = {};
  const binder: MemoryBinder = {
    nodes: clone(nodes),
    project: projectRecord({ id: "p1", outline: clone(outline) }),
    writes: [],
    failOn: null,
    io: null as unknown as BinderIo & OutlineSyncIo,
  };
  const write = (entry: Write) => {
    counts[entry.command] = (counts[entry.command] ?? 0) + 1;
    if (binder.failOn && binder.failOn.command === entry.command && binder.failOn.nth === counts[entry.command]) {
      throw "database is locked";
    }
    binder.writes.push(clone(entry));
  };
  const update = (id: string, input: NodeChange): Chapter => {
    write({ command: "update", id, input });
    const index = binder.nodes.findIndex((n) => n.id === id);
    if (index < 0) throw "Query returned no rows";
    binder.nodes[index] = { ...binder.nodes[index], ...input };
    return clone(binder.nodes[index]);
  };
  binder.io = {
    projectId: "p1",
    listNodes: async () => clone(binder.nodes),
    getProject: async () => clone(binder.project),
    createNode: async (input) => {
      write({ command: "create", input });
      created += 1;
      const siblings = binder.nodes.filter((n) => (n.parentId ?? null) === (input.parentId ?? null));
      const fresh = node(`new-${created}`, {
        title: input.title,
        nodeType: input.nodeType,
        parentId: input.parentId ?? null,
        outlineActId: input.outlineActId ?? null,
        outlineSceneId: input.outlineSceneId ?? null,
        sortOrder: siblings.length,
      });
      binder.nodes.push(fresh);
      return clone(fresh);
    },
    updateNode: async (id, input) => update(id, input),
    linkNode: async (id, sceneId) => update(id, { outlineSceneId: sceneId }),
    saveOutline: async (outline) => {
      write({ command: "saveOutline", outline });
      binder.project = { ...binder.project, outline: clone(outline) };
      return clone(binder.project);
    },
  };
  return binder;
}
