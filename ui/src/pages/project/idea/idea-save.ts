// The Idea tab's working copies and what a save sends.
import type { Project, ProjectStyle, UpdateProject } from "../../../core/records/projects";

/** The fields the tab edits, with the project they belong to. */
export interface IdeaCopies {
  projectId: string;
  title: string;
  idea: string;
  style: ProjectStyle;
  author: string;
  publisher: string;
  frontMatter: string;
  acknowledgements: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function copiesFrom(project: Project): IdeaCopies {
  return {
    projectId: project.id,
    title: project.title,
    idea: project.idea ?? "",
    style: isRecord(project.style) ? (project.style as ProjectStyle) : {},
    author: project.author ?? "",
    publisher: project.publisher ?? "",
    frontMatter: project.frontMatter ?? "",
    acknowledgements: project.acknowledgements ?? "",
  };
}

/**
 * The `input` of a save. Texts are trimmed; an emptied idea or book detail is sent as the empty
 * text so the writer can clear it, while a blank title is left out (a book keeps its title). The
 * style sheet always goes whole.
 */
export function savePayload(copies: IdeaCopies): UpdateProject {
  const input: UpdateProject = {
    idea: copies.idea.trim(),
    style: copies.style,
    author: copies.author.trim(),
    publisher: copies.publisher.trim(),
    frontMatter: copies.frontMatter.trim(),
    acknowledgements: copies.acknowledgements.trim(),
  };
  const title = copies.title.trim();
  if (title !== "") input.title = title;
  return input;
}

export type GuidelineList = "dos" | "donts";

/** The guideline list of a style sheet; anything but a list of texts reads as empty. */
export function guidelines(style: ProjectStyle, list: GuidelineList): string[] {
  const value = isRecord(style.guidelines) ? (style.guidelines as Record<string, unknown>)[list] : undefined;
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
}

/** The style sheet with `text` appended to one list, trimmed; null when the text is blank. */
export function addGuideline(style: ProjectStyle, list: GuidelineList, text: string): ProjectStyle | null {
  const entry = text.trim();
  if (entry === "") return null;
  return {
    ...style,
    guidelines: { dos: guidelines(style, "dos"), donts: guidelines(style, "donts"), [list]: [...guidelines(style, list), entry] },
  };
}

/** The style sheet without the entry at `index` of one list. */
export function removeGuideline(style: ProjectStyle, list: GuidelineList, index: number): ProjectStyle {
  return {
    ...style,
    guidelines: {
      dos: guidelines(style, "dos"),
      donts: guidelines(style, "donts"),
      [list]: guidelines(style, list).filter((_, at) => at !== index),
    },
  };
}
