// The outline's warnings: scenes that share a title, scenes without a title, acts without scenes,
// and pairs of scenes whose words overlap so much that they may tell the same events twice.
import { textOf, type OutlineScene } from "../../../lib/outline/outline";
import type { Outline } from "./outline-model";

export interface OutlineWarning {
  id: string;
  message: string;
  detail: string;
}

/** Scenes whose word sets share at least this part of the smaller set are flagged. */
export const OVERLAP_THRESHOLD = 0.45;
/** A scene takes part in the overlap check only with at least this many distinct words. */
export const MIN_OVERLAP_WORDS = 8;

const STOP_WORDS = new Set(
  (
    "the and for are but not you all her his she him has had have was were been being with that this these those " +
    "from into onto they them their there then than when while where which who whom what will would could should " +
    "must may might can about after before between during over under through scene story"
  ).split(" "),
);

/** The distinct words of a scene's title, summary, conflict and outcome that say something. */
export function sceneWords(scene: OutlineScene): Set<string> {
  const text = [scene.title, scene.summary, scene.conflict, scene.outcome]
    .map(textOf)
    .filter((part) => part !== "")
    .join(" ")
    .toLowerCase();
  return new Set(text.split(/[^a-z0-9']+/).filter((word) => word.length >= 3 && !STOP_WORDS.has(word)));
}

/** The shared part of two word sets: the words in both over the size of the smaller one. */
export function overlapRatio(a: Set<string>, b: Set<string>): number {
  const smaller = Math.min(a.size, b.size);
  if (smaller === 0) return 0;
  let shared = 0;
  for (const word of a) if (b.has(word)) shared += 1;
  return shared / smaller;
}

/**
 * The pairs [i, j, overlap] (i < j, in that order) of word sets whose `overlapRatio` reaches
 * `OVERLAP_THRESHOLD`. The shared words are counted through an index of which sets hold each word,
 * so only pairs that share a word are visited, not every pair of every scene.
 */
export function overlappingPairs(sets: readonly Set<string>[]): Array<[number, number, number]> {
  const holders = new Map<string, number[]>();
  sets.forEach((words, index) => {
    for (const word of words) {
      const list = holders.get(word);
      if (list) list.push(index);
      else holders.set(word, [index]);
    }
  });
  const pairs: Array<[number, number, number]> = [];
  const shared = new Array<number>(sets.length).fill(0);
  for (let i = 0; i < sets.length; i += 1) {
    const touched: number[] = [];
    for (const word of sets[i]) {
      // Each list is in ascending order: the sets after i that hold the word are its tail.
      const list = holders.get(word)!;
      for (let at = list.length - 1; at >= 0 && list[at] > i; at -= 1) {
        const j = list[at];
        if (shared[j] === 0) touched.push(j);
        shared[j] += 1;
      }
    }
    touched.sort((a, b) => a - b);
    for (const j of touched) {
      const overlap = shared[j] / Math.min(sets[i].size, sets[j].size);
      shared[j] = 0;
      if (overlap >= OVERLAP_THRESHOLD) pairs.push([i, j, overlap]);
    }
  }
  return pairs;
}

/** Every warning of the outline, in order, without the dismissed ones. */
export function outlineWarnings(outline: Outline, dismissed: ReadonlySet<string> = new Set()): OutlineWarning[] {
  const warnings: OutlineWarning[] = [];
  const entries = outline.acts.flatMap((act, actIndex) =>
    act.scenes.map((scene, sceneIndex) => ({ scene, actIndex, sceneIndex, title: textOf(scene.title).trim() })),
  );

  const groups = new Map<string, typeof entries>();
  for (const entry of entries) {
    if (entry.title === "") continue;
    const key = entry.title.toLowerCase();
    const group = groups.get(key);
    if (group) group.push(entry);
    else groups.set(key, [entry]);
  }
  for (const [key, group] of groups) {
    if (group.length < 2) continue;
    warnings.push({
      id: `duplicate_scene_title:${key}`,
      message: `${group.length} scenes share the title "${group[0].title}"`,
      detail: `Rename so each scene has a unique title — "${group[0].title} (Part 2)" or similar.`,
    });
  }

  for (const entry of entries) {
    if (entry.title !== "") continue;
    warnings.push({
      id: `empty_scene_title:${entry.actIndex}:${entry.sceneIndex}`,
      message: `Scene ${entry.sceneIndex + 1} in Act ${entry.actIndex + 1} has no title`,
      detail: "Open the scene editor and give it a title — even a working name helps the AI.",
    });
  }

  outline.acts.forEach((act, actIndex) => {
    if (act.scenes.length > 0) return;
    warnings.push({
      id: `empty_act:${actIndex}`,
      message: `${act.title.trim() || `Act ${actIndex + 1}`} has no scenes`,
      detail: "Add scenes manually or click 'Add scenes with AI' on the act footer.",
    });
  });

  const worded = entries
    .map((entry) => ({ ...entry, words: sceneWords(entry.scene) }))
    .filter((entry) => entry.words.size >= MIN_OVERLAP_WORDS);
  const name = (entry: (typeof worded)[number]) => entry.title || `Scene ${entry.sceneIndex + 1}`;
  for (const [i, j, overlap] of overlappingPairs(worded.map((entry) => entry.words))) {
    const first = worded[i];
    const second = worded[j];
    warnings.push({
      id: `overlapping_scenes:${first.actIndex}:${first.sceneIndex}:${second.actIndex}:${second.sceneIndex}`,
      message: `"${name(first)}" (Act ${first.actIndex + 1}) and "${name(second)}" (Act ${second.actIndex + 1}) appear to describe the same events (${Math.round(overlap * 100)}% overlap)`,
      detail: "If one is a retelling of the other, delete or rework one of them before drafting.",
    });
  }

  return warnings.filter((warning) => !dismissed.has(warning.id));
}
