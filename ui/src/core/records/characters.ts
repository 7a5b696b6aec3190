// The cast of a book and the links between its characters, as the core sends and reads them.
import type { CreateCharacterFields, CreateCharacterRelationshipFields, UpdateCharacterRelationshipFields } from "../record-fields.generated";

/** One character. `payload` is the profile (structured, or the older flat form); a series book also lists shared ones. */
export interface Character {
  id: string;
  projectId: string;
  payload: unknown;
  seriesId: string | null;
  /** The place in the custom order; null until the writer arranges the cast. */
  sortOrder: number | null;
  groupName: string | null;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `create_character`. */
export interface CreateCharacter extends CreateCharacterFields {
  projectId: string;
  payload: unknown;
}

/** A link between two characters; the core stores the pair smaller id first. */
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

/** Argument `input` of `create_relationship`. */
export type CreateCharacterRelationship = CreateCharacterRelationshipFields;

/** Argument `input` of `update_relationship`; a field left out keeps the stored value, "" empties it. */
export type UpdateCharacterRelationship = UpdateCharacterRelationshipFields;
