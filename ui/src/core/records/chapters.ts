// The binder of a project: chapters, scenes and folders in one list, and the notes written on them.

/** The core's answer to a read of a node that is not there (deleted). */
export const NO_SUCH_ROW = "Query returned no rows";

/** One binder node as `list_chapters` sends it. */
export interface Chapter {
  id: string;
  projectId: string;
  title: string;
  content: string | null;
  sceneRef: unknown;
  sortOrder: number;
  /** "CHAPTER", "SCENE", "FOLDER" and the other node kinds. */
  nodeType: string;
  parentId: string | null;
  collapsed: boolean;
  outlineActId: string | null;
  outlineSceneId: string | null;
  createdAt: string;
  updatedAt: string;
}

/** One note on a scene or on the whole project. */
export interface SceneNote {
  id: string;
  projectId: string;
  chapterId: string | null;
  content: string;
  noteType: string;
  resolved: boolean;
  createdAt: string;
  updatedAt: string;
}

/** A saved version of a node's text. */
export interface ChapterSnapshot {
  id: string;
  chapterId: string;
  content: string;
  label: string | null;
  wordCount: number;
  createdAt: string;
}
