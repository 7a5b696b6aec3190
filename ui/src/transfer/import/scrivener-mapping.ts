// A Scrivener project, as the core reads it, mapped onto this application's records: the binder
// nodes to create, the outline, the character profiles and the location entries.

import { emptyCharacterProfile, type CharacterProfile } from "../../lib/character-template";

export interface ScrivenerItem {
  uuid: string;
  title: string;
  itemType: string;
  content: string | null;
  synopsis: string | null;
  children: ScrivenerItem[];
  sortOrder: number;
}

export interface ScrivenerCharacter {
  name: string;
  synopsis: string | null;
  role: string | null;
  goal: string | null;
  physicalDescription: string | null;
  personality: string | null;
  occupation: string | null;
  habits: string | null;
  background: string | null;
  internalConflicts: string | null;
  externalConflicts: string | null;
  notes: string | null;
  age: string | null;
  location: string | null;
}

export interface ScrivenerPlace {
  name: string;
  fullName: string | null;
  location: string | null;
  roleInStory: string | null;
  relatedCharacters: string | null;
  season: string | null;
  uniqueFeatures: string | null;
  description: string | null;
  sights: string | null;
  sounds: string | null;
  smell: string | null;
  notes: string | null;
}

export interface ScrivenerProject {
  title: string;
  items: ScrivenerItem[];
  characters: ScrivenerCharacter[];
  places: ScrivenerPlace[];
  frontMatter: string | null;
}

export type ScrivenerNodeType = "PART" | "FOLDER" | "CHAPTER" | "SCENE";

export interface PlannedScrivenerNode {
  /** The node's key in the plan: "n" and its position, unique even when items share or lack an id. */
  tempId: string;
  parentId: string | null;
  nodeType: ScrivenerNodeType;
  title: string;
  content: string | null;
  sortOrder: number;
  /** The Scrivener item's own id, for display only. */
  uuid: string;
}

const isContainer = (item: ScrivenerItem) =>
  item.children.length > 0 || item.itemType === "Folder" || item.itemType === "DraftFolder";
const blank = (text: string | null | undefined) => !text || text.trim() === "";

/** The binder nodes for the manuscript items, parents before children, one running sort number. */
export function planScrivenerNodes(items: readonly ScrivenerItem[]): PlannedScrivenerNode[] {
  const nodes: PlannedScrivenerNode[] = [];
  const add = (item: ScrivenerItem, parent: PlannedScrivenerNode | null, nodeType: ScrivenerNodeType, content: string | null) => {
    const node: PlannedScrivenerNode = {
      tempId: `n${nodes.length}`,
      parentId: parent ? parent.tempId : null,
      nodeType,
      title: item.title || "Untitled",
      content,
      sortOrder: nodes.length,
      uuid: item.uuid,
    };
    nodes.push(node);
    return node;
  };
  const walk = (item: ScrivenerItem, parent: PlannedScrivenerNode | null) => {
    if (!isContainer(item)) {
      add(item, parent, parent?.nodeType === "CHAPTER" ? "SCENE" : "CHAPTER", item.content);
      return;
    }
    let nodeType: ScrivenerNodeType;
    if (parent?.nodeType === "CHAPTER") nodeType = "FOLDER";
    else if (item.children.some(isContainer)) nodeType = parent ? "FOLDER" : "PART";
    else nodeType = "CHAPTER";
    const node = add(item, parent, nodeType, nodeType === "CHAPTER" ? item.content : null);
    if (nodeType !== "CHAPTER" && !blank(item.content)) add(item, node, "CHAPTER", item.content);
    for (const child of item.children) walk(child, node);
  };
  for (const item of items) walk(item, null);
  return nodes;
}

export interface OutlineScene {
  title: string;
  summary?: string;
}

export interface OutlineAct {
  title: string;
  description?: string;
  scenes: OutlineScene[];
}

const scene = (item: ScrivenerItem, title = item.title || "Untitled Scene"): OutlineScene =>
  item.synopsis ? { title, summary: item.synopsis } : { title };

function flatten(children: readonly ScrivenerItem[]): OutlineScene[] {
  return children.flatMap((child) =>
    child.itemType === "Text" || child.children.length === 0
      ? [scene(child)]
      : flatten(child.children).map((s) => ({ ...s, title: `${child.title}: ${s.title}` })),
  );
}

/** The outline: one act per top-level container, loose items gathered in "Uncategorized" acts. */
export function buildScrivenerOutline(items: readonly ScrivenerItem[]): { acts: OutlineAct[] } {
  if (!items.some(isContainer)) {
    return {
      acts: [{ title: "Act 1", scenes: items.filter((i) => i.content || i.itemType === "Text").map((i) => scene(i)) }],
    };
  }
  const acts: OutlineAct[] = [];
  let loose: OutlineAct | null = null;
  for (const item of items) {
    if (isContainer(item)) {
      const act: OutlineAct = { title: item.title || "Untitled Act", scenes: flatten(item.children) };
      if (item.synopsis) act.description = item.synopsis;
      acts.push(act);
      loose = null;
    } else {
      if (!loose) {
        loose = { title: "Uncategorized", scenes: [] };
        acts.push(loose);
      }
      loose.scenes.push(scene(item));
    }
  }
  return { acts };
}

export function scrivenerCharacterProfile(c: ScrivenerCharacter): CharacterProfile {
  const p = emptyCharacterProfile();
  const set = (value: string | null, apply: (v: string) => void) => {
    if (value) apply(value);
  };
  set(c.name, (v) => (p.coreInfo.fullName = v));
  set(c.physicalDescription, (v) => (p.coreInfo.physicalDescription = v));
  set(c.age, (v) => (p.coreInfo.age = v));
  set(c.location, (v) => (p.coreInfo.currentLocation = v));
  set(c.background || c.synopsis, (v) => (p.coreInfo.background = v));
  set(c.occupation, (v) => (p.coreInfo.profession = v));
  set(c.role, (v) => (p.narrative.logline = v));
  set(c.personality, (v) => (p.psychological.coreTemperament = v));
  set(c.habits, (v) => (p.psychological.mannerisms = v));
  set(c.goal, (v) => (p.motivation.external.goal = v));
  set(c.internalConflicts, (v) => (p.motivation.internal.conflict = v));
  set(c.externalConflicts, (v) => (p.motivation.external.conflict = v));
  const notes = c.synopsis && c.notes ? `${c.synopsis}\n\n${c.notes}` : c.synopsis || c.notes;
  set(notes, (v) => (p.quickRef.otherNotes = v));
  return p;
}

export function scrivenerPlaceItem(place: ScrivenerPlace): {
  name: string;
  type: "LOCATION";
  data: { description: string; details: string | null };
} {
  const description = [
    place.fullName && place.fullName !== place.name ? place.fullName : null,
    place.location ? `Location: ${place.location}` : null,
    place.roleInStory ? `Role: ${place.roleInStory}` : null,
    place.description,
    place.uniqueFeatures ? `Features: ${place.uniqueFeatures}` : null,
  ].filter((line): line is string => !!line);
  const details = [
    place.sights ? `Sights: ${place.sights}` : null,
    place.sounds ? `Sounds: ${place.sounds}` : null,
    place.smell ? `Smell: ${place.smell}` : null,
    place.season ? `Season: ${place.season}` : null,
    place.relatedCharacters ? `Related Characters: ${place.relatedCharacters}` : null,
    place.notes ? `Notes: ${place.notes}` : null,
  ].filter((line): line is string => !!line);
  return {
    name: place.fullName || place.name,
    type: "LOCATION",
    data: { description: description.join("\n"), details: details.length > 0 ? details.join("\n") : null },
  };
}

export function countScrivenerWords(items: readonly ScrivenerItem[]): number {
  return items.reduce(
    (sum, item) =>
      sum + (item.content ?? "").split(/\s+/).filter((w) => w !== "").length + countScrivenerWords(item.children),
    0,
  );
}
