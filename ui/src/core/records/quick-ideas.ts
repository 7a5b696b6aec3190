// The quick ideas table: ideas captured from anywhere, waiting to be triaged.
import type { CreateQuickIdeaFields, UpdateQuickIdeaFields } from "../record-fields.generated";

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
export interface CreateQuickIdea extends CreateQuickIdeaFields {
  content: string;
  ideaType?: IdeaType;
  projectId?: string;
}

/** Argument `input` of `update_quick_idea`. */
export interface UpdateQuickIdea extends UpdateQuickIdeaFields {
  content?: string;
  ideaType?: IdeaType;
  triaged?: boolean;
  projectId?: string;
}
