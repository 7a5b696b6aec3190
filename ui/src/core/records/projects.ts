// The records of projects, series, quick ideas and statistics as the core sends and reads them.
// Field names and order follow the core's answers; a field without a value is null, never absent.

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
export interface CreateProject {
  title: string;
  idea?: string;
  style?: ProjectStyle;
  provider?: string;
  ollamaModel?: string;
}

/** Argument `input` of `update_project`; a field left out keeps the stored value. */
export interface UpdateProject {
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

/** The five kinds of quick idea the core accepts. */
export type IdeaType = "general" | "dialogue" | "scene" | "character" | "worldbuilding";

export interface QuickIdea {
  id: string;
  projectId: string | null;
  content: string;
  ideaType: IdeaType;
  triaged: boolean;
  createdAt: string;
}

/** Argument `input` of `create_quick_idea`. */
export interface CreateQuickIdea {
  content: string;
  ideaType?: IdeaType;
  projectId?: string;
}

/** Argument `input` of `update_quick_idea`. */
export interface UpdateQuickIdea {
  content?: string;
  ideaType?: IdeaType;
  triaged?: boolean;
  projectId?: string;
}

/** The include flags of a clone: what the new book takes over from its source. */
export interface CloneOptions {
  includeOutline: boolean;
  includeCharacters: boolean;
  includeWorldbuilding: boolean;
  includeConsistency: boolean;
  includeRelationships: boolean;
  includeTimeline: boolean;
  includeCompass: boolean;
  includeStyle: boolean;
  includeChapters: boolean;
  sharedWithSeries: boolean;
}

/** Argument `input` of `clone_project_batch`. */
export interface CloneProjectInput extends CloneOptions {
  sourceId: string;
  title: string;
}

/** The answer of `clone_project_batch`: the new book and the rows copied into it. */
export interface CloneProjectResult {
  project: Project;
  characterCount: number;
  worldbuildingCount: number;
  consistencyCount: number;
  relationshipCount: number;
  timelineCount: number;
  chapterCount: number;
}

/** The answer of `get_project_stats`: counts of the project's own rows. */
export interface ProjectStats {
  totalWords: number;
  chapterCount: number;
  chaptersWithContent: number;
  characterCount: number;
  worldbuildingCount: number;
  consistencyCount: number;
  sceneCount: number;
  relationshipCount: number;
  timelineEventCount: number;
  exportCount: number;
  unresolvedNotes: number;
  snapshotCount: number;
}
