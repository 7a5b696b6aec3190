// The outline as the binder links to it: every act and every scene has a durable id, and each act
// holds its scenes under `chapters`. Titles are no identity (they repeat and change), so the links
// between binder nodes and the outline go through these ids.
import {
  chaptersFirst,
  idOf,
  isJsonObject,
  newActId,
  newSceneId,
  type JsonObject,
  type OutlineScene,
  type StoredAct,
} from "./outline";

export type LinkedScene = OutlineScene & { id: string };
export type LinkedAct = StoredAct & { id: string; chapters: LinkedScene[] };
export type LinkedOutline = JsonObject & { acts: LinkedAct[] };

export interface NormalizedOutline {
  outline: LinkedOutline;
  /** Yes when an id was added, a `scenes` key removed, or an item that is no object dropped. */
  changed: boolean;
}

/**
 * Gives every act an "act_" id and every scene a "scene_" id where they have none, and moves each
 * act's scene list to `chapters` (`chapters` first, else `scenes`). Every other key is kept. The
 * input is not changed.
 */
export function normalizeOutline(value: unknown): NormalizedOutline {
  const base: JsonObject = isJsonObject(value) ? value : {};
  const rawActs = Array.isArray(base.acts) ? base.acts : [];
  let changed = false;
  const acts: LinkedAct[] = [];
  for (const raw of rawActs) {
    if (!isJsonObject(raw)) {
      changed = true;
      continue;
    }
    const act = raw as StoredAct;
    const listed = Array.isArray(act.chapters) ? act.chapters : Array.isArray(act.scenes) ? act.scenes : [];
    const scenes = chaptersFirst(act);
    if (scenes.length !== listed.length) changed = true;
    const chapters = scenes.map((scene): LinkedScene => {
      const id = idOf(scene);
      if (id) return scene as LinkedScene;
      changed = true;
      return { ...scene, id: newSceneId() };
    });
    let id = idOf(act);
    if (!id) {
      id = newActId();
      changed = true;
    }
    const next: LinkedAct = { ...act, id, chapters };
    if ("scenes" in next) {
      delete next.scenes;
      changed = true;
    }
    acts.push(next);
  }
  return { outline: { ...base, acts }, changed };
}
