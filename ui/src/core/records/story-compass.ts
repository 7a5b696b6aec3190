// The story compass: one record per project with its guiding principles.

/** The compass; `worldRules` a list of texts, `characterGoals` an object from name to goal. */
export interface StoryCompass {
  id: string;
  projectId: string;
  theme: string | null;
  centralConflict: string | null;
  worldRules: unknown;
  characterGoals: unknown;
  createdAt: string;
  updatedAt: string;
}
