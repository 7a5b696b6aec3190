// Records for interface tests of the projects screens.
import type { Chapter } from "../core/records/chapters";
import type { Project } from "../core/records/projects";
import type { QuickIdea } from "../core/records/quick-ideas";

export function projectRecord(overrides: Partial<Project> & { id: string }): Project {
  return {
    title: overrides.id,
    idea: null,
    style: null,
    outline: null,
    provider: "ollama",
    ollamaModel: null,
    milestones: {},
    author: null,
    publisher: null,
    frontMatter: null,
    acknowledgements: null,
    deletedAt: null,
    selectedCharacterId: null,
    consistencyDismissals: [],
    seriesId: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  };
}

export function quickIdeaRecord(overrides: Partial<QuickIdea> & { id: string }): QuickIdea {
  return {
    projectId: null,
    content: `idea ${overrides.id}`,
    ideaType: "general",
    triaged: false,
    createdAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  };
}

export function chapterRecord(overrides: Partial<Chapter> & { id: string }): Chapter {
  return {
    projectId: "p1",
    title: overrides.id,
    content: null,
    sceneRef: null,
    sortOrder: 0,
    nodeType: "CHAPTER",
    parentId: null,
    collapsed: false,
    outlineActId: null,
    outlineSceneId: null,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  };
}

/**
 * Two chapters of two scenes each, as `list_chapters` answers: by sort order, which counts within
 * each parent, so the scenes of the two chapters come mixed. `contentOf` gives each node's text.
 */
export function twoChapterBinder(contentOf: (title: string) => string | null = () => null): Chapter[] {
  const at = (id: string, title: string, nodeType: string, parentId: string | null, sortOrder: number) =>
    chapterRecord({ id, title, nodeType, parentId, sortOrder, content: contentOf(title) });
  return [
    at("ch1", "Chapter 1", "CHAPTER", null, 0),
    at("lamp", "The Lamp", "SCENE", "ch1", 0),
    at("names", "The Names", "SCENE", "ch2", 0),
    at("ledger", "The Ledger", "SCENE", "ch1", 1),
    at("ch2", "Chapter 2", "CHAPTER", null, 1),
    at("bargain", "The Bargain", "SCENE", "ch2", 1),
  ];
}

/** The titles of `twoChapterBinder` in the order the manuscript reads. */
export const TWO_CHAPTER_READING = ["Chapter 1", "The Lamp", "The Ledger", "Chapter 2", "The Names", "The Bargain"];
