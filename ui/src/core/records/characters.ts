// A project's characters and the links between them. A book in a series lists the series' shared
// characters beside its own.

/** One character; the profile lives in `payload` (see lib/character-template). */
export interface Character {
  id: string;
  projectId: string;
  payload: unknown;
  seriesId: string | null;
  sortOrder: number | null;
  groupName: string | null;
  createdAt: string;
  updatedAt: string;
}

/** A link between two characters; `characterId1` is the byte-wise smaller id. */
export interface CharacterRelationship {
  id: string;
  projectId: string;
  characterId1: string;
  characterId2: string;
  type: string;
  description: string | null;
  dynamics: string | null;
  history: string | null;
  createdAt: string;
  updatedAt: string;
}
