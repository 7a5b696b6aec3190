// The block of text that tells the model which book it is working on: title, idea and style sheet.
import type { Project } from "../core/records/projects";

const STYLE_LINES: Array<[string, string]> = [
  ["genre", "Genre: "],
  ["tone", "Tone: "],
  ["audience", "Target Audience: "],
  ["pov", "POV: "],
  ["tense", "Tense: "],
  ["voice", "Voice: "],
];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const nonEmptyList = (value: unknown): unknown[] | null => (Array.isArray(value) && value.length > 0 ? value : null);

/** One line per value present, joined with line feeds; values are written as stored. */
export function buildStoryContext(project: Pick<Project, "title" | "idea" | "style">): string {
  const lines = [`Story Title: ${project.title}`];
  if (project.idea) lines.push(`Story Idea: ${project.idea}`);
  const style: unknown = project.style;
  if (isRecord(style)) {
    for (const [key, label] of STYLE_LINES) {
      const value = style[key];
      if (typeof value === "string" && value !== "") lines.push(label + value);
    }
    const guidelines = isRecord(style.guidelines) ? style.guidelines : {};
    const dos = nonEmptyList(guidelines.dos);
    if (dos) lines.push(`Do: ${dos.join(", ")}`);
    const donts = nonEmptyList(guidelines.donts);
    if (donts) lines.push(`Don't: ${donts.join(", ")}`);
  }
  return lines.join("\n");
}
