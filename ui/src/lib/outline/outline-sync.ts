// Keeping the outline in step with the binder after a binder change: titles flow from linked nodes
// into their acts and scenes, and a new chapter inside a linked part joins that act. The sync never
// removes an act or a scene: deleting or moving a node leaves the outline as it is.
import type { Chapter } from "../binder-tree";
import type { Project } from "../../core/records/projects";
import { normalizeOutline, type LinkedAct, type LinkedScene } from "./normalize-outline";
import { newSceneId, sameTitle, trimmedTitle } from "./outline";

/** A node to link to an outline scene. */
export interface PendingLink {
  nodeId: string;
  sceneId: string;
}

/** What one sync run would write. */
export interface SyncPlan {
  /** The outline's acts after the run (copies; the input is not changed). */
  acts: LinkedAct[];
  /** Yes when the outline must be saved (ids added, a title taken over, a scene appended). */
  outlineChanged: boolean;
  links: PendingLink[];
}

/**
 * The plan of one sync over the node list and the stored outline; null when the outline has no
 * acts (nothing to keep in step).
 */
export function planOutlineSync(nodes: readonly Chapter[], storedOutline: unknown): SyncPlan | null {
  const normalized = normalizeOutline(storedOutline);
  if (normalized.outline.acts.length === 0) return null;
  let changed = normalized.changed;

  const acts: LinkedAct[] = normalized.outline.acts.map((act) => ({
    ...act,
    chapters: act.chapters.map((scene) => ({ ...scene })),
  }));
  const actsById = new Map<string, LinkedAct>();
  const scenesById = new Map<string, LinkedScene>();
  for (const act of acts) {
    if (!actsById.has(act.id)) actsById.set(act.id, act);
    for (const scene of act.chapters) if (!scenesById.has(scene.id)) scenesById.set(scene.id, scene);
  }

  // Titles flow from the binder into the outline.
  for (const node of nodes) {
    const title = node.title.trim();
    if (title === "") continue;
    if (node.outlineSceneId) {
      const scene = scenesById.get(node.outlineSceneId);
      if (scene && scene.title !== title) {
        scene.title = title;
        changed = true;
      }
    } else if (node.outlineActId) {
      const act = actsById.get(node.outlineActId);
      if (act && act.title !== title) {
        act.title = title;
        changed = true;
      }
    }
  }

  // New chapters and scenes inside a linked part join its act.
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const links: PendingLink[] = [];
  for (const node of nodes) {
    if (node.nodeType !== "CHAPTER" && node.nodeType !== "SCENE") continue;
    if (node.outlineSceneId || node.outlineActId) continue;
    const title = node.title.trim();
    if (title === "") continue;
    const parentActId = node.parentId ? byId.get(node.parentId)?.outlineActId : null;
    const act = parentActId ? actsById.get(parentActId) : undefined;
    if (!act) continue;
    let scene = act.chapters.find((candidate) => sameTitle(trimmedTitle(candidate), title));
    if (!scene) {
      scene = { id: newSceneId(), title };
      act.chapters.push(scene);
      scenesById.set(scene.id, scene);
      changed = true;
    }
    links.push({ nodeId: node.id, sceneId: scene.id });
  }

  return { acts, outlineChanged: changed, links };
}

/** The commands one sync run uses, for the project it runs for. */
export interface OutlineSyncIo {
  listNodes: () => Promise<Chapter[]>;
  getProject: () => Promise<Project>;
  saveOutline: (outline: { acts: LinkedAct[] }) => Promise<Project>;
  linkNode: (nodeId: string, sceneId: string) => Promise<unknown>;
}

/** Where a sync run hands what it wrote: the saved project and the re-listed nodes. */
export interface OutlineSyncListener {
  onProject?: (project: Project) => void;
  onNodes?: (nodes: Chapter[]) => void;
}

/**
 * One sync run: reads the project and, when its outline has acts, the nodes afresh, saves the
 * outline when it changed, then links the new nodes one after another and re-lists. A book without
 * an outline costs one project read, not a read of its whole node list. Reports nothing to the
 * writer: a failure is logged and the run stops where it failed.
 */
export async function syncOutlineFromBinder(io: OutlineSyncIo, listener: OutlineSyncListener = {}): Promise<void> {
  try {
    const project = await io.getProject();
    if (normalizeOutline(project.outline).outline.acts.length === 0) return;
    const nodes = await io.listNodes();
    const plan = planOutlineSync(nodes, project.outline);
    if (!plan) return;
    if (plan.outlineChanged) {
      const project = await io.saveOutline({ acts: plan.acts });
      listener.onProject?.(project);
    }
    for (const link of plan.links) await io.linkNode(link.nodeId, link.sceneId);
    if (plan.links.length > 0) {
      const fresh = await io.listNodes();
      listener.onNodes?.(fresh);
    }
  } catch (error) {
    console.error("Failed to sync outline from binder:", error);
  }
}

/**
 * Runs `task` one at a time: a call while a run is going schedules exactly one more run after it
 * (however many calls came meanwhile), so the later run reads what the earlier one wrote. Each call
 * answers once the run that covers it has ended.
 */
export function serialRunner(task: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let next: Promise<void> | null = null;
  const start = (): Promise<void> => {
    const run = (async () => {
      try {
        await task();
      } catch (error) {
        console.error("Failed to sync outline from binder:", error);
      }
    })();
    running = run;
    void run.then(() => {
      if (running === run) running = null;
    });
    return run;
  };
  return () => {
    if (next) return next;
    if (!running) return start();
    next = running.then(() => {
      next = null;
      return start();
    });
    return next;
  };
}
