// Building the binder from the outline: one part per act and one chapter per scene, found through
// their links first and by title second, created when missing. Existing nodes and their text are
// kept; a linked node under the wrong part is moved to its act's part.
import type { Chapter } from "../binder-tree";
import type { Project } from "../../core/records/projects";
import { normalizeOutline, type LinkedOutline } from "./normalize-outline";
import { sameTitle, trimmedTitle } from "./outline";

export const NO_OUTLINE = "No outline found — create one in the Outline tab first";
export const NO_ACTS = "Outline has no acts — generate or add acts in the Outline tab first";
export const SCAFFOLD_QUESTION =
  "This will add any missing chapters from your outline to the binder, and move any that are under the wrong act. Existing chapters and their text are kept. Continue?";
export const SCAFFOLD_FAILED = "Failed to scaffold from outline";
export const ADD_SCENE_FAILED = "Failed to add scene";

/** The fields of a new node (`create_chapter`'s `input`). */
export interface NewNode {
  projectId: string;
  title: string;
  nodeType: string;
  parentId?: string;
  outlineActId?: string;
  outlineSceneId?: string;
}

/** The fields of a node change (`update_chapter`'s `input`). */
export interface NodeChange {
  parentId?: string;
  outlineActId?: string;
  outlineSceneId?: string;
}

/** The commands the scaffold and the single-scene add use. */
export interface BinderIo {
  projectId: string;
  listNodes: () => Promise<Chapter[]>;
  createNode: (input: NewNode) => Promise<Chapter>;
  updateNode: (id: string, input: NodeChange) => Promise<Chapter>;
  saveOutline: (outline: LinkedOutline) => Promise<Project>;
}

export interface ScaffoldCounts {
  actsCreated: number;
  chaptersCreated: number;
  moved: number;
  inPlace: number;
}

export type ScaffoldOutcome =
  | { kind: "noOutline" }
  | { kind: "noActs" }
  | { kind: "declined" }
  | { kind: "failed" }
  | { kind: "done"; counts: ScaffoldCounts };

/** A notice for the writer: its kind and text. */
export interface Notice {
  kind: "success" | "info" | "error";
  text: string;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** What the writer is told after a scaffold; nothing when it was declined. */
export function scaffoldNotice(outcome: ScaffoldOutcome): Notice | null {
  switch (outcome.kind) {
    case "noOutline":
      return { kind: "error", text: NO_OUTLINE };
    case "noActs":
      return { kind: "error", text: NO_ACTS };
    case "declined":
      return null;
    case "failed":
      return { kind: "error", text: SCAFFOLD_FAILED };
    case "done": {
      const { actsCreated, chaptersCreated, moved, inPlace } = outcome.counts;
      const parts: string[] = [];
      if (actsCreated > 0) parts.push(plural(actsCreated, "act"));
      if (chaptersCreated > 0) parts.push(plural(chaptersCreated, "chapter"));
      if (moved > 0) parts.push(`${moved} moved into place`);
      if (parts.length > 0) return { kind: "success", text: `Imported ${parts.join(", ")}` };
      if (inPlace > 0) return { kind: "info", text: `Binder already matches the outline (${plural(inPlace, "scene")} in place).` };
      return { kind: "info", text: "Nothing to import — the outline is empty." };
    }
  }
}

/** An act as far as finding its part goes. */
interface ActRef {
  id?: string | null;
  title?: unknown;
}

/**
 * The part of an act in `nodes`: the part linked to the act's id, else the first part of the same
 * title (case ignored), linked to the act when it has no link yet, else a new part. Answers the
 * part and whether it was created. `nodes` is updated in place with what was written.
 */
async function partForAct(io: BinderIo, nodes: Chapter[], act: ActRef): Promise<{ part: Chapter; created: boolean }> {
  const partTitle = trimmedTitle(act) || "Untitled Act";
  const actId = act.id || null;
  const parts = nodes.filter((node) => node.nodeType === "PART");
  const linked = actId ? parts.find((node) => node.outlineActId === actId) : undefined;
  if (linked) return { part: linked, created: false };
  const titled = parts.find((node) => sameTitle(node.title, partTitle));
  if (titled) {
    if (titled.outlineActId || !actId) return { part: titled, created: false };
    const updated = await io.updateNode(titled.id, { outlineActId: actId });
    replaceNode(nodes, updated);
    return { part: updated, created: false };
  }
  const part = await io.createNode({
    projectId: io.projectId,
    title: partTitle,
    nodeType: "PART",
    ...(actId ? { outlineActId: actId } : {}),
  });
  nodes.push(part);
  return { part, created: true };
}

function replaceNode(nodes: Chapter[], updated: Chapter) {
  const index = nodes.findIndex((node) => node.id === updated.id);
  if (index >= 0) nodes[index] = updated;
  else nodes.push(updated);
}

const isTextNode = (node: Chapter) => node.nodeType === "CHAPTER" || node.nodeType === "SCENE";

export interface ScaffoldRequest {
  /** The project's outline as the tab holds it; undefined or null when there is none. */
  outline: unknown;
  /** The tab's node list. */
  nodes: readonly Chapter[];
  io: BinderIo;
  /** Asks the writer before a non-empty binder is changed. */
  confirm: (question: string) => boolean | Promise<boolean>;
  /** Takes the project saved with the ids the outline was given. */
  onProject?: (project: Project) => void;
}

/**
 * Builds the binder from the outline. Any failed command stops the run ("failed", logged); what was
 * created, linked or moved by then stays.
 */
export async function scaffoldFromOutline({ outline, nodes, io, confirm, onProject }: ScaffoldRequest): Promise<ScaffoldOutcome> {
  if (outline === undefined || outline === null) return { kind: "noOutline" };
  try {
    const normalized = normalizeOutline(outline);
    if (normalized.outline.acts.length === 0) return { kind: "noActs" };
    if (normalized.changed) {
      const project = await io.saveOutline(normalized.outline);
      onProject?.(project);
    }
    if (nodes.length > 0 && !(await confirm(SCAFFOLD_QUESTION))) return { kind: "declined" };

    const counts: ScaffoldCounts = { actsCreated: 0, chaptersCreated: 0, moved: 0, inPlace: 0 };
    let working = [...nodes];
    for (const act of normalized.outline.acts) {
      const { part, created } = await partForAct(io, working, act);
      if (created) counts.actsCreated += 1;
      for (const scene of act.chapters) {
        const chapterTitle = trimmedTitle(scene) || "Untitled Scene";
        const linked = working.find((node) => node.outlineSceneId === scene.id);
        if (linked) {
          if (linked.parentId !== part.id) {
            replaceNode(working, await io.updateNode(linked.id, { parentId: part.id }));
            counts.moved += 1;
          } else counts.inPlace += 1;
          continue;
        }
        const titled = working.find((node) => isTextNode(node) && !node.outlineSceneId && sameTitle(node.title, chapterTitle));
        if (titled) {
          const moving = titled.parentId !== part.id;
          replaceNode(
            working,
            await io.updateNode(titled.id, { outlineSceneId: scene.id, ...(moving ? { parentId: part.id } : {}) }),
          );
          if (moving) counts.moved += 1;
          else counts.inPlace += 1;
          continue;
        }
        working.push(
          await io.createNode({
            projectId: io.projectId,
            title: chapterTitle,
            nodeType: "CHAPTER",
            parentId: part.id,
            outlineSceneId: scene.id,
          }),
        );
        counts.chaptersCreated += 1;
      }
      working = await io.listNodes();
    }
    return { kind: "done", counts };
  } catch (error) {
    console.error(`${SCAFFOLD_FAILED}:`, error);
    return { kind: "failed" };
  }
}

/**
 * Adds one outline scene to the binder as a chapter inside its act's part (found or made as the
 * scaffold does; links only where the act and the scene have ids). Answers the new chapter; a
 * failure is logged and answered as null.
 */
export async function addSceneFromOutline(
  io: BinderIo,
  nodes: readonly Chapter[],
  act: { id?: string | null; title?: unknown },
  scene: { id?: string | null; title?: unknown },
): Promise<Chapter | null> {
  try {
    const { part } = await partForAct(io, [...nodes], act);
    return await io.createNode({
      projectId: io.projectId,
      title: typeof scene.title === "string" ? scene.title : "",
      nodeType: "CHAPTER",
      parentId: part.id,
      ...(scene.id ? { outlineSceneId: scene.id } : {}),
    });
  } catch (error) {
    console.error("Failed to add scene from outline:", error);
    return null;
  }
}
