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
