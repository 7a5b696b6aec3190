// The projects table: one book per row, as the core sends and reads it. Field names and order
// follow the core's answers; a field without a value is null, never absent.
import type { CreateProjectFields, UpdateProjectFields } from "../record-fields.generated";

/** One book. `style`, `outline` and `milestones` are nested JSON values (null when none). */
export interface Project {
  id: string;
  title: string;
  idea: string | null;
  style: ProjectStyle | null;
  outline: unknown;
  provider: string;
  ollamaModel: string | null;
  milestones: Record<string, unknown> | null;
  author: string | null;
  publisher: string | null;
  frontMatter: string | null;
  acknowledgements: string | null;
  deletedAt: string | null;
  selectedCharacterId: string | null;
  consistencyDismissals: string[];
  seriesId: string | null;
  createdAt: string;
  updatedAt: string;
}

/** The style sheet of a project; every key may be missing in stored data. */
export interface ProjectStyle {
  genre?: string;
  tone?: string;
  audience?: string;
  pov?: string;
  tense?: string;
  guidelines?: { dos?: string[]; donts?: string[] };
  voiceProfile?: unknown;
  themes?: string[];
  [key: string]: unknown;
}

/** Argument `input` of `create_project`; fields left out take the core's defaults. */
export interface CreateProject extends CreateProjectFields {
  title: string;
  idea?: string;
  style?: ProjectStyle;
  provider?: string;
  ollamaModel?: string;
  /** Stores the project already in the trash (an import, which restores it as its last step). */
  trashed?: boolean;
}

/** Argument `input` of `update_project`; a field left out keeps the stored value. */
export interface UpdateProject extends UpdateProjectFields {
  title?: string;
  idea?: string;
  style?: ProjectStyle;
  outline?: unknown;
  provider?: string;
  ollamaModel?: string;
  /** The milestones object as JSON text. */
  milestones?: string;
  author?: string;
  publisher?: string;
  frontMatter?: string;
  acknowledgements?: string;
  /** "" clears the selected character. */
  selectedCharacterId?: string;
}
