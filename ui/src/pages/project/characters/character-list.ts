// The cast as the list shows it: names and subtitles, the search, the three orders, the groups, a
// drop in the custom order, and the links of one character. Pure, so every rule is tested alone.
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import { isStructuredProfile } from "../../../lib/character-template";

export type SortMode = "added" | "az" | "custom";

export const SORT_MODES: Record<SortMode, { label: string; tooltip: string; next: SortMode }> = {
  added: { label: "Added", tooltip: "Sorted by order added. Click for A to Z.", next: "az" },
  az: { label: "A-Z", tooltip: "Sorted A to Z. Click for Custom (drag to arrange).", next: "custom" },
  custom: { label: "Custom", tooltip: "Custom order. Drag cards to arrange. Click for order added.", next: "added" },
};

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const textAt = (o: unknown, key: string): string => (isObject(o) && typeof o[key] === "string" ? (o[key] as string) : "");

/** The structured full name or the flat `name`, as stored (possibly empty). */
export function storedName(payload: unknown): string {
  return isStructuredProfile(payload) ? textAt(payload.coreInfo, "fullName") : textAt(payload, "name");
}

/** The name in the list: the stored name, "Unnamed" when empty. */
export function listName(payload: unknown): string {
  const name = storedName(payload);
  return name === "" ? "Unnamed" : name;
}

/** The line under the name: the structured logline or the flat `role`. */
export function listSubtitle(payload: unknown): string {
  return isStructuredProfile(payload) ? textAt(payload.narrative, "logline") : textAt(payload, "role");
}

const collator = new Intl.Collator(undefined, { sensitivity: "base" });
/** Compares names ignoring case and accents. */
export const compareNames = (a: string, b: string) => collator.compare(a, b);

/** The characters whose name or subtitle holds the trimmed search, ignoring case. */
export function filterCharacters(characters: readonly Character[], search: string): Character[] {
  const query = search.trim().toLowerCase();
  if (query === "") return [...characters];
  return characters.filter(
    (c) => listName(c.payload).toLowerCase().includes(query) || listSubtitle(c.payload).toLowerCase().includes(query),
  );
}

/** The characters in the order of a sort mode; `added` keeps the core's order (oldest first). */
export function sortCharacters(characters: readonly Character[], mode: SortMode): Character[] {
  const list = [...characters];
  if (mode === "az") list.sort((a, b) => compareNames(listName(a.payload), listName(b.payload)));
  if (mode === "custom") {
    const order = (c: Character) => c.sortOrder ?? Number.MAX_SAFE_INTEGER;
    list.sort((a, b) => order(a) - order(b) || (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
  }
  return list;
}

/** A character's group; blank counts as none. */
export const groupOf = (c: Pick<Character, "groupName">) => (c.groupName ?? "").trim();

export interface CharacterSection {
  /** The group's name; null for the ungrouped ones. */
  group: string | null;
  characters: Character[];
}

/**
 * The sections of the list: one per named group, by name, then the ungrouped ones. With no named
 * group among the characters, one section without heading.
 */
export function groupCharacters(sorted: readonly Character[]): CharacterSection[] {
  const groups = new Map<string, Character[]>();
  const ungrouped: Character[] = [];
  for (const c of sorted) {
    const group = groupOf(c);
    if (group === "") ungrouped.push(c);
    else groups.set(group, [...(groups.get(group) ?? []), c]);
  }
  if (groups.size === 0) return [{ group: null, characters: ungrouped }];
  const sections: CharacterSection[] = [...groups.keys()]
    .sort(compareNames)
    .map((group) => ({ group, characters: groups.get(group) ?? [] }));
  if (ungrouped.length > 0) sections.push({ group: null, characters: ungrouped });
  return sections;
}

/** The list as shown: filtered, sorted, grouped. */
export function visibleSections(characters: readonly Character[], search: string, mode: SortMode): CharacterSection[] {
  return groupCharacters(sortCharacters(filterCharacters(characters, search), mode));
}

/** The heading of a section: the group and its count, or "Ungrouped (n)"; null for a flat list. */
export function sectionHeading(section: CharacterSection, sectionCount: number): string | null {
  if (section.group !== null) return `${section.group} (${section.characters.length})`;
  return sectionCount > 1 ? `Ungrouped (${section.characters.length})` : null;
}

/** "Characters (n)", or "Characters (visible/total)" while a search is active. */
export function headerText(visible: number, total: number, search: string): string {
  return search.trim() === "" ? `Characters (${total})` : `Characters (${visible}/${total})`;
}

/** Whether cards may be dragged: only in the custom order and with no search. */
export const canDrag = (mode: SortMode, search: string) => mode === "custom" && search.trim() === "";

/**
 * The new order after dropping `activeId` on `overId`, as the whole visible id list; null when
 * the drop changes nothing (no target, itself, or a character of another group).
 */
export function reorderAfterDrop(sections: readonly CharacterSection[], activeId: string, overId: string | null): string[] | null {
  if (overId === null || overId === activeId) return null;
  const all = sections.flatMap((s) => s.characters);
  const active = all.find((c) => c.id === activeId);
  const over = all.find((c) => c.id === overId);
  if (!active || !over || groupOf(active) !== groupOf(over)) return null;
  const ids = all.map((c) => c.id);
  const from = ids.indexOf(activeId);
  const to = ids.indexOf(overId);
  ids.splice(from, 1);
  ids.splice(to, 0, activeId);
  return ids;
}

/** The characters with their new local order: each one's index in `orderedIds`. */
export function applyLocalOrder(characters: readonly Character[], orderedIds: readonly string[]): Character[] {
  const index = new Map(orderedIds.map((id, i) => [id, i]));
  return characters.map((c) => (index.has(c.id) ? { ...c, sortOrder: index.get(c.id) ?? null } : c));
}

/** Every distinct non-empty group of the cast, by name. */
export function groupOptions(characters: readonly Character[]): string[] {
  return [...new Set(characters.map(groupOf).filter((g) => g !== ""))].sort(compareNames);
}

export interface CharacterLink {
  relationship: CharacterRelationship;
  partner: Character;
}

/**
 * The links of one character, by partner name. A link whose partner the book does not list (a
 * character deleted elsewhere, or left behind in a series) is not shown.
 */
export function linksOf(characterId: string, relationships: readonly CharacterRelationship[], characters: readonly Character[]): CharacterLink[] {
  const byId = new Map(characters.map((c) => [c.id, c]));
  const links: CharacterLink[] = [];
  for (const relationship of relationships) {
    const partnerId =
      relationship.characterId1 === characterId ? relationship.characterId2 : relationship.characterId2 === characterId ? relationship.characterId1 : null;
    const partner = partnerId === null ? undefined : byId.get(partnerId);
    if (partner) links.push({ relationship, partner });
  }
  return links.sort((a, b) => compareNames(listName(a.partner.payload), listName(b.partner.payload)));
}

/**
 * Who the character may be linked to: every other character not linked to it yet, by name. The
 * partner of the link being edited stays a choice.
 */
export function linkCandidates(
  characterId: string,
  relationships: readonly CharacterRelationship[],
  characters: readonly Character[],
  editingPartnerId: string | null = null,
): Character[] {
  const linked = new Set<string>();
  for (const r of relationships) {
    if (r.characterId1 === characterId) linked.add(r.characterId2);
    if (r.characterId2 === characterId) linked.add(r.characterId1);
  }
  if (editingPartnerId !== null) linked.delete(editingPartnerId);
  return characters
    .filter((c) => c.id !== characterId && !linked.has(c.id))
    .sort((a, b) => compareNames(listName(a.payload), listName(b.payload)));
}
