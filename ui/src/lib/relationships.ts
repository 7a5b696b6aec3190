// The eight kinds of link between two characters, their labels and their display order.
import { errorText } from "./error-text";

export type RelationshipType =
  | "FAMILY"
  | "ROMANTIC"
  | "FRIENDSHIP"
  | "PROFESSIONAL"
  | "MENTOR_STUDENT"
  | "ANTAGONISTIC"
  | "RIVALRY"
  | "ACQUAINTANCE";

export const relationshipTypeLabels: Record<RelationshipType, string> = {
  FAMILY: "Family",
  ROMANTIC: "Romantic",
  FRIENDSHIP: "Friendship",
  PROFESSIONAL: "Professional",
  MENTOR_STUDENT: "Mentor and student",
  ANTAGONISTIC: "Antagonistic",
  RIVALRY: "Rivalry",
  ACQUAINTANCE: "Acquaintance",
};

export const relationshipTypeOrder: readonly RelationshipType[] = [
  "FAMILY",
  "ROMANTIC",
  "FRIENDSHIP",
  "PROFESSIONAL",
  "MENTOR_STUDENT",
  "ANTAGONISTIC",
  "RIVALRY",
  "ACQUAINTANCE",
];

/** Only a mentor-and-student link has a direction (the writer states it in the description). */
export function isDirectionalRelationshipType(type: string): boolean {
  return type === "MENTOR_STUDENT";
}

/** The label of a type, falling back to the raw type for one this version does not know. */
export function relationshipLabel(type: string): string {
  return relationshipTypeLabels[type as RelationshipType] ?? type;
}

// The store keeps one link per pair of characters across every book, while a book lists only the
// links made in it: in a series, a pair linked in one book cannot be linked again in another.
const PAIR_TAKEN = "UNIQUE constraint failed: character_relationships.character_id_1, character_relationships.character_id_2";
export const PAIR_LINKED_ELSEWHERE = "These two characters are already linked in another book of the series";

/** What a writer is told when a new link is refused: why, when the pair is already linked elsewhere. */
export function linkFailureText(error: unknown): string {
  return errorText(error).includes(PAIR_TAKEN) ? PAIR_LINKED_ELSEWHERE : "Failed to save relationship";
}
