// The book's outline as the project stores it: acts, each with its scenes. Two tabs write it: the
// Outline tab keeps an act's scenes under `scenes`, the Draft tab under `chapters`, so every reader
// here takes either. Stored outlines are read defensively: any key may be missing or of another
// type, and every key a reader does not know is carried along untouched.

/** One scene of the outline; keys beyond these (e.g. what a model answered) are kept as they are. */
export interface OutlineScene {
  id?: string;
  title?: string;
  summary?: string;
  purpose?: string;
  conflict?: string;
  outcome?: string;
  setting?: string;
  pov?: string;
  emotionalTarget?: string;
  emotionalIntensity?: number;
  [key: string]: unknown;
}

/** One act as stored: its scene list under `scenes` or `chapters`, and any other keys. */
export interface StoredAct {
  id?: unknown;
  title?: unknown;
  description?: unknown;
  scenes?: unknown;
  chapters?: unknown;
  [key: string]: unknown;
}

export type JsonObject = Record<string, unknown>;

export const isJsonObject = (value: unknown): value is JsonObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A value as text: the text itself, "" for anything else. */
export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** The trimmed title of a scene, act or node ("" when it has none). */
export const trimmedTitle = (item: { title?: unknown } | null | undefined): string => textOf(item?.title).trim();

/** Whether two titles are the same for matching: trimmed, case ignored. */
export const sameTitle = (a: string, b: string): boolean => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The acts of a stored outline as they stand (objects only); none when the outline has no list. */
export function storedActs(outline: unknown): StoredAct[] {
  if (!isJsonObject(outline) || !Array.isArray(outline.acts)) return [];
  return outline.acts.filter(isJsonObject);
}

/** Whether a stored outline is an object holding an `acts` key. */
export const hasActsKey = (outline: unknown): boolean => isJsonObject(outline) && "acts" in outline;

/**
 * An act's scene list read the Outline tab's way: `scenes` when that is a list, else `chapters`
 * when that is a list, else none. Items that are not objects are left out.
 */
export function scenesFirst(act: StoredAct): OutlineScene[] {
  const list = Array.isArray(act.scenes) ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
  return list.filter(isJsonObject) as OutlineScene[];
}

/** An act's scene list read the Draft tab's way: `chapters` when that is a list, else `scenes`. */
export function chaptersFirst(act: StoredAct): OutlineScene[] {
  const list = Array.isArray(act.chapters) ? act.chapters : Array.isArray(act.scenes) ? act.scenes : [];
  return list.filter(isJsonObject) as OutlineScene[];
}

/** A random version-4 UUID in its hyphenated lower-case form. */
export function uuidV4(): string {
  const c = globalThis.crypto;
  if (typeof c?.randomUUID === "function") return c.randomUUID();
  const bytes = new Uint8Array(16);
  c.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export const newActId = (): string => `act_${uuidV4()}`;
export const newSceneId = (): string => `scene_${uuidV4()}`;

/** An id as stored, when it is a non-empty text. */
export const idOf = (item: { id?: unknown }): string | null =>
  typeof item.id === "string" && item.id !== "" ? item.id : null;
