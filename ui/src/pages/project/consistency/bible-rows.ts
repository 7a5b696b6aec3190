// The story-bible rows the Consistency tab reads (characters, world-building items, relationships),
// taken from the core's answers field by field: a row without an id is dropped, any other field of
// an unexpected kind reads as empty, so an odd row never stops a sync or a scan.

export interface CharacterRow {
  id: string;
  payload: unknown;
}

export interface WorldItemRow {
  id: string;
  type: string;
  name: string;
  data: unknown;
}

export interface RelationshipRow {
  characterId1: string;
  characterId2: string;
  description: string | null;
}

type Obj = Record<string, unknown>;

export const isObject = (value: unknown): value is Obj => typeof value === "object" && value !== null && !Array.isArray(value);

/** A stored value as text: texts as they are, numbers and true/false written out, anything else "". */
export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

const idOf = (row: Obj, key = "id") => (typeof row[key] === "string" && row[key] !== "" ? (row[key] as string) : null);

export function readCharacterRows(rows: readonly unknown[]): CharacterRow[] {
  const out: CharacterRow[] = [];
  for (const row of rows) {
    if (!isObject(row)) continue;
    const id = idOf(row);
    if (id) out.push({ id, payload: row.payload });
  }
  return out;
}

export function readWorldItemRows(rows: readonly unknown[]): WorldItemRow[] {
  const out: WorldItemRow[] = [];
  for (const row of rows) {
    if (!isObject(row)) continue;
    const id = idOf(row);
    if (id) out.push({ id, type: asText(row.type), name: asText(row.name), data: row.data });
  }
  return out;
}

export function readRelationshipRows(rows: readonly unknown[]): RelationshipRow[] {
  const out: RelationshipRow[] = [];
  for (const row of rows) {
    if (!isObject(row)) continue;
    const one = idOf(row, "characterId1");
    const two = idOf(row, "characterId2");
    if (one && two) out.push({ characterId1: one, characterId2: two, description: typeof row.description === "string" ? row.description : null });
  }
  return out;
}
