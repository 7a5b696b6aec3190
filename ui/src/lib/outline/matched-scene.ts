// Which outline scene belongs to a binder node (for the Draft tab's outline strip, its inspector and
// the AI draft), and which outline scenes the binder already holds (for the outline scene picker).
import { buildBinderTree, isTextNode, readingOrder, type Chapter } from "../binder-tree";
import { idOf, sameTitle, scenesFirst, storedActs, textOf, trimmedTitle, type OutlineScene } from "./outline";

/** An outline scene with the title of its act. */
export type MatchedScene = OutlineScene & { actTitle: string };

/** Every scene of the outline in act order, then scene order, each with its act's title. */
export function outlineSceneCandidates(outline: unknown): MatchedScene[] {
  return storedActs(outline).flatMap((act) =>
    scenesFirst(act).map((scene) => ({ ...scene, actTitle: textOf(act.title) })),
  );
}

/**
 * The outline scene of `node`: the scene its link names; else the first scene of the same title
 * (trimmed, case ignored); else the first whose title contains the node's or is contained in it;
 * else the scene at the node's position among the text nodes in reading order. Empty titles match
 * no title, on either side. None when there is no node or no scene.
 */
export function findMatchedScene(outline: unknown, node: Chapter | null | undefined, nodes: readonly Chapter[]): MatchedScene | null {
  if (!node) return null;
  const candidates = outlineSceneCandidates(outline);
  if (candidates.length === 0) return null;

  if (node.outlineSceneId) {
    const linked = candidates.find((scene) => idOf(scene) === node.outlineSceneId);
    if (linked) return linked;
  }

  const title = node.title.trim().toLowerCase();
  if (title !== "") {
    const titled = candidates.filter((scene) => trimmedTitle(scene) !== "");
    const exact = titled.find((scene) => sameTitle(trimmedTitle(scene), title));
    if (exact) return exact;
    const partial = titled.find((scene) => {
      const other = trimmedTitle(scene).toLowerCase();
      return other.includes(title) || title.includes(other);
    });
    if (partial) return partial;
  }

  const textNodes = readingOrder(buildBinderTree(nodes)).filter((entry) => isTextNode(entry.nodeType));
  const position = textNodes.findIndex((entry) => entry.id === node.id);
  return position >= 0 && position < candidates.length ? candidates[position] : null;
}

/** An act of the picker: its heading and its scenes that have a title. */
export interface PickerAct {
  id: string | null;
  heading: string;
  title: unknown;
  scenes: Array<{ id: string | null; title: string }>;
}

/** The acts the outline scene picker lists: those with at least one scene, scenes without title left out. */
export function pickerActs(outline: unknown): PickerAct[] {
  return storedActs(outline).flatMap((act, index) => {
    const scenes = scenesFirst(act);
    if (scenes.length === 0) return [];
    return [
      {
        id: idOf(act),
        heading: textOf(act.title) || `Act ${index + 1}`,
        title: act.title,
        scenes: scenes.filter((scene) => trimmedTitle(scene) !== "").map((scene) => ({ id: idOf(scene), title: textOf(scene.title) })),
      },
    ];
  });
}

/**
 * Whether the binder holds an outline scene: a node linked to its id, or, for a scene without an
 * id, a node of the same title (trimmed, case ignored).
 */
export function isSceneAdded(scene: { id: string | null; title: string }, nodes: readonly Chapter[]): boolean {
  if (scene.id) return nodes.some((node) => node.outlineSceneId === scene.id);
  return nodes.some((node) => sameTitle(node.title, scene.title));
}
