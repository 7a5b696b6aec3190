// What the import dialog shows of a source before and after the import: its heading, the review's
// title, idea, chips, tiles and lists, the counts of the done screen and the address that opens
// the new project. All of it is text; nothing imported is ever put into the page as HTML.

import { characterDisplayName } from "../../lib/character-template";
import type { NormalizedBackup } from "./backup-reader";
import type { ManuscriptAnalysis } from "./import-analysis";
import type { ImportCounts } from "./import-runs";
import { manuscriptNodes } from "./import-runs";
import type { ParsedManuscriptFile } from "./manuscript-file";
import { countScrivenerWords, planScrivenerNodes, type ScrivenerProject } from "./scrivener-mapping";

/** The one source the dialog holds at a time. */
export type ImportSource =
  | { kind: "manuscript"; manuscript: ParsedManuscriptFile; analysis: ManuscriptAnalysis }
  | { kind: "backup"; backup: NormalizedBackup }
  | { kind: "scrivener"; project: ScrivenerProject };

export type SourceKind = ImportSource["kind"];

export const MANUSCRIPT_DESCRIPTION =
  "Import a .docx, .md, or .txt file. By default, AI analyzes the manuscript to extract characters, worldbuilding, and more — or tick Basic import below to load chapters only.";

export const SOURCE_HEADINGS: Record<SourceKind, { title: string; description: string }> = {
  manuscript: { title: "Import Manuscript", description: MANUSCRIPT_DESCRIPTION },
  backup: { title: "Import Project", description: "Import a Tallowind JSON export to recreate the full project locally." },
  scrivener: {
    title: "Import Scrivener Project",
    description: "Import chapters and folder structure from a Scrivener .scriv project.",
  },
};

/** "Found 3 chapters, 12,345 words": the chapter count and the word count in the locale's grouping. */
export function foundStatus(chapters: number, words: number): string {
  return `Found ${chapters} chapter${chapters === 1 ? "" : "s"}, ${words.toLocaleString()} words`;
}

/** A count's name for `n`: the final "s" dropped when there is one ("1 chapter"); a compass is one compass. */
export function countName(name: string, n: number): string {
  return n === 1 && name.endsWith("s") && !name.endsWith("ss") ? name.slice(0, -1) : name;
}

export interface ReviewTile {
  label: string;
  count: number;
}

const TILE_LABELS = [
  "Parts",
  "Chapters",
  "Scenes",
  "Characters",
  "Worldbuilding",
  "Consistency Items",
  "Timeline Events",
  "Relationships",
] as const;

function nodeCounts(types: readonly string[]): [number, number, number] {
  const count = (type: string) => types.filter((t) => t === type).length;
  return [count("PART"), count("CHAPTER"), count("SCENE")];
}

/** The tiles of "The following will be created:", one per count that is not 0. */
export function reviewTiles(source: ImportSource): ReviewTile[] {
  let counts: number[];
  switch (source.kind) {
    case "scrivener": {
      const p = source.project;
      counts = [...nodeCounts(planScrivenerNodes(p.items).map((n) => n.nodeType)), p.characters.length, p.places.length, 0, 0, 0];
      break;
    }
    case "backup": {
      const b = source.backup;
      counts = [
        ...nodeCounts(b.chapters.map((c) => c.nodeType)),
        b.characters.length,
        b.worldbuilding.length,
        b.consistency.length,
        b.timeline.length,
        b.relationships.length,
      ];
      break;
    }
    case "manuscript": {
      const a = source.analysis;
      counts = [
        ...nodeCounts(manuscriptNodes(source.manuscript.chapters).map((n) => n.nodeType)),
        a.characters.length,
        a.worldbuilding.length,
        a.consistency.length,
        a.timeline.length,
        a.relationships.length,
      ];
      break;
    }
  }
  return TILE_LABELS.flatMap((label, i) => (counts[i] > 0 ? [{ label: countName(label, counts[i]), count: counts[i] }] : []));
}

const asText = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
const withDetail = (name: string, detail: string | null | undefined) => (detail ? `${name} — ${detail}` : name);

/** The review's title, idea, badge, chips and lists. */
export interface ReviewSummary {
  title: string;
  badge: string | null;
  idea: string;
  /** "{n} words" of a Scrivener project. */
  words: string | null;
  chips: string[];
  characters: string[];
  locations: string[];
  themes: string[];
}

export function reviewSummary(source: ImportSource): ReviewSummary {
  switch (source.kind) {
    case "scrivener": {
      const p = source.project;
      return {
        title: p.title,
        badge: "SCRIVENER",
        idea: "",
        words: `${countScrivenerWords(p.items).toLocaleString()} words`,
        chips: [],
        characters: p.characters.map((c) => withDetail(c.name, c.synopsis)),
        locations: p.places.map((place) => withDetail(place.fullName || place.name, place.roleInStory)),
        themes: [],
      };
    }
    case "backup": {
      const b = source.backup;
      return {
        title: b.project.title,
        badge: "JSON IMPORT",
        idea: b.project.idea ?? "",
        words: null,
        chips: [],
        characters: b.characters.map((c) => {
          const role = typeof c.payload === "object" && c.payload !== null ? (c.payload as { role?: unknown }).role : undefined;
          return withDetail(characterDisplayName(c.payload as never), typeof role === "string" ? role : null);
        }),
        locations: [],
        themes: [],
      };
    }
    case "manuscript": {
      const a = source.analysis;
      return {
        title: a.title,
        badge: null,
        idea: a.idea,
        words: null,
        chips: [a.genre, a.tone, a.pov, a.tense].filter((chip) => chip !== ""),
        characters: a.characters.map((c) => withDetail(asText(c.name), asText(c.role))),
        locations: [],
        themes: a.themes.map(asText).filter((t) => t !== ""),
      };
    }
  }
}

/** The done screen's entries: "3 chapters", "1 character", in the order the run counted them. */
export function doneEntries(counts: ImportCounts): string[] {
  return Object.entries(counts).map(([name, n]) => `${n} ${countName(name, n)}`);
}

/** Where "Open Project" goes; after a Scrivener import the counts ride along for the welcome. */
export function openProjectPath(kind: SourceKind, projectId: string, counts: ImportCounts): string {
  const path = `/project/${projectId}`;
  if (kind !== "scrivener") return path;
  return `${path}?${new URLSearchParams({ from: "scrivener", stats: JSON.stringify(counts) }).toString()}`;
}
