// The eight kinds of link between two characters, their labels and their display order.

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
