// The Outline tab's outline: how it is read from the project, what a save stores, the edits the tab
// makes, the structure templates and the emotions a scene can aim at. Every function is pure and
// answers a new outline; the one it is given is never changed.
import { arrayMove } from "@dnd-kit/sortable";
import { hasActsKey, scenesFirst, storedActs, textOf, type OutlineScene } from "../../../lib/outline/outline";

/**
 * An act as the tab edits it: title, description and scenes, with every other stored key (the id
 * the binder links to among them) carried along so a save keeps it.
 */
export interface OutlineAct {
  title: string;
  description: string;
  scenes: OutlineScene[];
  [key: string]: unknown;
}

export interface Outline {
  acts: OutlineAct[];
}

export const EMPTY_OUTLINE: Outline = { acts: [] };

/**
 * The tab's outline from the project's stored one; null when that is no object with an `acts` key
 * (the tab then keeps what it shows). Scenes come from `scenes`, else `chapters`; `chapters` itself
 * is dropped, so the next save stores the list under `scenes` alone.
 */
export function readOutline(stored: unknown): Outline | null {
  if (!hasActsKey(stored)) return null;
  return {
    acts: storedActs(stored).map((act) => {
      const rest: Record<string, unknown> = { ...act };
      delete rest.chapters;
      return {
        ...rest,
        title: textOf(act.title) || "Untitled Act",
        description: textOf(act.description),
        scenes: scenesFirst(act),
      };
    }),
  };
}

/** What a save stores as the project's `outline`: only the acts. */
export const outlineForSave = (outline: Outline): Outline => ({ acts: outline.acts });

export const sceneCount = (outline: Outline): number => outline.acts.reduce((sum, act) => sum + act.scenes.length, 0);

const withAct = (outline: Outline, actIndex: number, change: (act: OutlineAct) => OutlineAct): Outline => ({
  acts: outline.acts.map((act, index) => (index === actIndex ? change(act) : act)),
});

export const addAct = (outline: Outline): Outline => ({
  acts: [...outline.acts, { title: `Act ${outline.acts.length + 1}`, description: "", scenes: [] }],
});

export const deleteAct = (outline: Outline, actIndex: number): Outline => ({
  acts: outline.acts.filter((_, index) => index !== actIndex),
});

/** Appends a scene titled with the trimmed text; null when the text is blank. */
export function addScene(outline: Outline, actIndex: number, text: string): Outline | null {
  const title = text.trim();
  if (title === "") return null;
  return withAct(outline, actIndex, (act) => ({ ...act, scenes: [...act.scenes, { title }] }));
}

export const deleteScene = (outline: Outline, actIndex: number, sceneIndex: number): Outline =>
  withAct(outline, actIndex, (act) => ({ ...act, scenes: act.scenes.filter((_, index) => index !== sceneIndex) }));

export const replaceScene = (outline: Outline, actIndex: number, sceneIndex: number, scene: OutlineScene): Outline =>
  withAct(outline, actIndex, (act) => ({ ...act, scenes: act.scenes.map((old, index) => (index === sceneIndex ? scene : old)) }));

export const moveScene = (outline: Outline, actIndex: number, from: number, to: number): Outline =>
  withAct(outline, actIndex, (act) => ({ ...act, scenes: arrayMove(act.scenes, from, to) }));

export type TemplateKey = "three_act" | "heros_journey" | "save_the_cat" | "five_act";

export interface OutlineTemplate {
  key: TemplateKey;
  label: string;
  acts: Array<[title: string, description: string]>;
}

export const TEMPLATES: readonly OutlineTemplate[] = [
  {
    key: "three_act",
    label: "Three-Act Structure",
    acts: [
      ["Act 1: Setup", "Introduce the world, characters, and inciting incident."],
      ["Act 2: Confrontation", "Rising action, complications, midpoint, and crisis."],
      ["Act 3: Resolution", "Climax, falling action, and resolution."],
    ],
  },
  {
    key: "heros_journey",
    label: "Hero's Journey",
    acts: [
      ["Departure", "The ordinary world, call to adventure, and crossing the threshold."],
      ["Initiation", "Tests, allies, enemies, and the ordeal."],
      ["Return", "The reward, resurrection, and return with the elixir."],
    ],
  },
  {
    key: "save_the_cat",
    label: "Save the Cat",
    acts: [
      ["Act 1: Thesis", "Opening image, setup, catalyst, and debate."],
      ["Act 2A: Antithesis (Fun & Games)", "B-story, fun and games, and midpoint."],
      ["Act 2B: Antithesis (Bad Guys Close In)", "Bad guys close in, all is lost, dark night of the soul."],
      ["Act 3: Synthesis", "Break into three, finale, and final image."],
    ],
  },
  {
    key: "five_act",
    label: "Freytag's Pyramid",
    acts: [
      ["Exposition", "Introduction of setting, characters, and background."],
      ["Rising Action", "Complications and conflicts build tension."],
      ["Climax", "The turning point and peak of tension."],
      ["Falling Action", "Events unfold after the climax."],
      ["Denouement", "Resolution and tying up loose ends."],
    ],
  },
];

export const outlineFromTemplate = (template: OutlineTemplate): Outline => ({
  acts: template.acts.map(([title, description]) => ({ title, description, scenes: [] })),
});

/** Whether two JSON values are the same, object keys in any order. */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, index) => sameJson(item, b[index]));
  }
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  const left = Object.entries(a).filter(([, value]) => value !== undefined);
  const right = b as Record<string, unknown>;
  const rightCount = Object.values(right).filter((value) => value !== undefined).length;
  return left.length === rightCount && left.every(([key, value]) => sameJson(value, right[key]));
}
