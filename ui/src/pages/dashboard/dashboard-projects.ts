// What the dashboard derives from the project list: the search, the books' places in their series
// and their cover colours.
import type { Project } from "../../core/records/projects";
import { cutToUnits } from "../../lib/cut-text";

/**
 * The projects a search leaves visible, in list order. A blank query shows every project; otherwise
 * the query, lower-cased as typed (spaces kept), must occur in the lower-cased title or idea.
 */
export function filterProjects(projects: readonly Project[], query: string): Project[] {
  if (query.trim() === "") return [...projects];
  const needle = query.toLowerCase();
  return projects.filter(
    (project) => project.title.toLowerCase().includes(needle) || (project.idea ?? "").toLowerCase().includes(needle),
  );
}

/** A book's place in its series: position counts from 1. */
export interface SeriesPosition {
  position: number;
  total: number;
}

/**
 * The place of every series member among the books of its series, oldest first by `createdAt`
 * text. Built over the whole list so that searching never renumbers a book; books created at the
 * same moment keep their list order.
 */
export function seriesPositions(projects: readonly Project[]): Map<string, SeriesPosition> {
  const groups = new Map<string, Project[]>();
  for (const project of projects) {
    if (!project.seriesId) continue;
    const group = groups.get(project.seriesId);
    if (group) group.push(project);
    else groups.set(project.seriesId, [project]);
  }
  const positions = new Map<string, SeriesPosition>();
  for (const group of groups.values()) {
    const ordered = [...group].sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
    ordered.forEach((project, index) => positions.set(project.id, { position: index + 1, total: ordered.length }));
  }
  return positions;
}

// Cover colours for the little book on each card, chosen by the title so a book keeps its colour.
const COVERS = [
  "from-chart-2 to-hero-to",
  "from-chart-1 to-info",
  "from-chart-3 to-chart-2",
  "from-chart-5 to-chart-1",
  "from-chart-4 to-chart-3",
];

/** The cover colours of a book, the same for the same title. */
export function coverFor(title: string): string {
  let hash = 0;
  for (const char of title) hash = (hash * 31 + (char.codePointAt(0) ?? 0)) >>> 0;
  return COVERS[hash % COVERS.length];
}

/**
 * How much of an idea a card or a row of the ideas panel puts on the page. They show a few lines
 * at most; laying out the whole of a pasted book only to hide it would stall the screen.
 */
export const IDEA_SHOWN_UNITS = 1000;

/** The start of an idea that fills the lines shown, with "…" when something was left out. */
export function clampedIdea(text: string): string {
  return text.length > IDEA_SHOWN_UNITS ? `${cutToUnits(text, IDEA_SHOWN_UNITS)}…` : text;
}

/** How much of an idea a row's buttons put in their names. */
const NAME_UNITS = 60;

/** The idea as a row's buttons name it: its first words on one line, so each says which idea it acts on. */
export function ideaForName(content: string): string {
  // Cut before collapsing the spaces, so a pasted book costs no more than a line.
  const oneLine = cutToUnits(content, NAME_UNITS * 4).replace(/\s+/g, " ").trim();
  return oneLine.length > NAME_UNITS ? `${cutToUnits(oneLine, NAME_UNITS).trimEnd()}…` : oneLine;
}
