// The three imports that turn a reviewed source into a new project: a Scrivener project, a backup
// and a manuscript with its analysis. Records are created through the ordinary commands, strictly
// one after another. The new project is created already in the trash (one statement in the core, so
// it is never live, not even between two commands) and restored only as the run's last step, so a
// run cut short in any way (a failed step, a quit, a crash, the power) leaves at most a trashed
// project, never a half-filled book among the writer's books. When a step fails, the project is
// trashed again, in case the restore was the step that failed.

import { callCommand } from "../../core/commands";
import type { CreateProject, ProjectStyle } from "../../core/records/projects";
import type { CreateConsistencyItem } from "../../core/records/consistency-items";
import type { UpsertStoryCompass } from "../../core/records/story-compass";
import type { CreateTimelineEvent } from "../../core/records/timeline-events";
import { characterDisplayName } from "../../lib/character-template";
import { backupChapterOrder, type NormalizedBackup } from "./backup-reader";
import { analysisCharacterProfile, type ManuscriptAnalysis } from "./import-analysis";
import { planChapterNodes, type ChapterPiece } from "./manuscript-split";
import {
  buildScrivenerOutline,
  planScrivenerNodes,
  scrivenerCharacterProfile,
  scrivenerPlaceItem,
  type ScrivenerProject,
} from "./scrivener-mapping";

/** What a run created, by count name, in the order the run added them. */
export type ImportCounts = Record<string, number>;

export interface ImportResult {
  projectId: string;
  counts: ImportCounts;
}

/** Told each status text as the run goes ("Creating chapters..."). */
export type StatusSink = (status: string) => void;

/** A node to create under the node of `parentKey` (none: top level). */
interface PlannedNode {
  key: string;
  parentKey: string | null;
  nodeType: string;
  title: string;
  content: string | null | undefined;
  sortOrder: number;
}

/**
 * Runs `body`, which creates the project with `createHidden`; brings the project out of the trash
 * once the body has ended. On a failure trashes that project and rethrows.
 */
async function withRollback(status: StatusSink, body: (run: RunState) => Promise<void>): Promise<ImportResult> {
  const run: RunState = { projectId: null, counts: {} };
  status("Creating project...");
  try {
    await body(run);
    if (run.projectId !== null) await callCommand("restore_project", { id: run.projectId });
  } catch (error) {
    if (run.projectId !== null) {
      try {
        await callCommand("delete_project", { id: run.projectId });
      } catch {
        // The import's own failure is what the writer needs to see.
      }
    }
    throw error;
  }
  if (run.projectId === null) throw new Error("The project was not created.");
  return { projectId: run.projectId, counts: run.counts };
}

interface RunState {
  projectId: string | null;
  counts: ImportCounts;
}

/** Creates the run's project in the trash, where it stays until the run ends. */
async function createHidden(run: RunState, input: CreateProject): Promise<string> {
  const project = await callCommand("create_project", { input: { ...input, trashed: true } });
  run.projectId = project.id;
  return project.id;
}

const filled = (text: string | null | undefined): text is string => typeof text === "string" && text !== "";

/** A model's value as text: a number is written out, anything else but a non-empty text counts as missing. */
export function modelText(value: unknown): string | undefined {
  if (typeof value === "string") return value === "" ? undefined : value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return undefined;
}

/** The ids of a relationship's two characters in the order the core stores them, or null when they cannot be linked. */
export function orderedPair(first: string | undefined, second: string | undefined): [string, string] | null {
  if (first === undefined || second === undefined || first === second) return null;
  return first < second ? [first, second] : [second, first];
}

/** Creates planned nodes in plan order, each under the node its plan names; answers the count of each type. */
async function createNodes(projectId: string, nodes: readonly PlannedNode[]): Promise<Map<string, number>> {
  const ids = new Map<string, string>();
  const perType = new Map<string, number>();
  for (const node of nodes) {
    const parentId = node.parentKey === null ? undefined : ids.get(node.parentKey);
    const created = await callCommand("create_chapter", {
      input: {
        projectId,
        title: node.title,
        ...(filled(node.content) ? { content: node.content } : {}),
        sortOrder: node.sortOrder,
        nodeType: node.nodeType,
        ...(parentId !== undefined ? { parentId } : {}),
      },
    });
    ids.set(node.key, created.id);
    perType.set(node.nodeType, (perType.get(node.nodeType) ?? 0) + 1);
  }
  return perType;
}

const NODE_COUNT_NAMES: Array<[string, string]> = [
  ["PART", "parts"],
  ["CHAPTER", "chapters"],
  ["SCENE", "scenes"],
  ["FOLDER", "folders"],
];

function countNodes(counts: ImportCounts, perType: Map<string, number>) {
  for (const [type, name] of NODE_COUNT_NAMES) {
    const n = perType.get(type) ?? 0;
    if (n > 0) counts[name] = n;
  }
}

/** A Scrivener project as a new project: front matter, outline, binder, characters, locations. */
export function importScrivenerProject(source: ScrivenerProject, status: StatusSink): Promise<ImportResult> {
  return withRollback(status, async (run) => {
    const projectId = await createHidden(run, { title: source.title });
    if (filled(source.frontMatter)) {
      await callCommand("update_project", { id: projectId, input: { frontMatter: source.frontMatter } });
    }
    status("Building outline...");
    const outline = buildScrivenerOutline(source.items);
    if (outline.acts.length > 0) {
      await callCommand("update_project", { id: projectId, input: { outline } });
      run.counts.acts = outline.acts.length;
      run.counts.scenes = outline.acts.reduce((sum, act) => sum + act.scenes.length, 0);
    }
    status("Creating chapters...");
    const nodes = planScrivenerNodes(source.items).map((n) => ({ ...n, key: n.tempId, parentKey: n.parentId }));
    countNodes(run.counts, await createNodes(projectId, nodes));
    if (source.characters.length > 0) {
      status("Importing characters...");
      for (const character of source.characters) {
        await callCommand("create_character", { input: { projectId, payload: scrivenerCharacterProfile(character) } });
      }
      run.counts.characters = source.characters.length;
    }
    if (source.places.length > 0) {
      status("Importing locations...");
      for (const place of source.places) {
        const item = scrivenerPlaceItem(place);
        await callCommand("create_worldbuilding_item", { input: { projectId, type: item.type, name: item.name, data: item.data } });
      }
      run.counts.locations = source.places.length;
    }
  });
}

const hasActs = (outline: unknown): boolean => {
  if (typeof outline !== "object" || outline === null) return false;
  const acts = (outline as { acts?: unknown }).acts;
  return Array.isArray(acts) && acts.length > 0;
};

const isEmptyValue = (value: unknown) =>
  !value ||
  (Array.isArray(value) && value.length === 0) ||
  (typeof value === "object" && value !== null && Object.keys(value).length === 0);

/** A backup as a new project with every record it holds, linked again through the file's ids and names. */
export function importBackup(backup: NormalizedBackup, status: StatusSink): Promise<ImportResult> {
  return withRollback(status, async (run) => {
    const { project: source } = backup;
    const projectId = await createHidden(run, {
      title: source.title,
      ...(filled(source.idea) ? { idea: source.idea } : {}),
      style: (source.style ?? null) as ProjectStyle,
    });
    // The outline and the book's details (author, publisher, front matter, acknowledgements) in one
    // update: a restore that dropped the details would lose what the writer typed for the exports.
    const details = {
      ...(hasActs(source.outline) ? { outline: source.outline } : {}),
      ...source.book,
    };
    if (Object.keys(details).length > 0) await callCommand("update_project", { id: projectId, input: details });

    if (backup.chapters.length > 0) {
      status("Creating chapters...");
      const newIds = new Map<string, string>();
      for (const i of backupChapterOrder(backup.chapters)) {
        const chapter = backup.chapters[i];
        const parentId = chapter.parentSourceId === null ? undefined : newIds.get(chapter.parentSourceId);
        const created = await callCommand("create_chapter", {
          input: {
            projectId,
            title: chapter.title,
            ...(filled(chapter.content) ? { content: chapter.content } : {}),
            sortOrder: chapter.sortOrder,
            nodeType: chapter.nodeType,
            ...(parentId !== undefined ? { parentId } : {}),
          },
        });
        if (chapter.sourceId !== null) newIds.set(chapter.sourceId, created.id);
      }
      run.counts.chapters = backup.chapters.length;
    }

    const byId = new Map<string, string>();
    const byName = new Map<string, string>();
    if (backup.characters.length > 0) {
      status("Creating characters...");
      for (const character of backup.characters) {
        const created = await callCommand("create_character", { input: { projectId, payload: character.payload } });
        if (character.sourceId !== null) byId.set(character.sourceId, created.id);
        const name = characterDisplayName(character.payload as never).toLowerCase();
        if (name !== "" && name !== "unnamed") byName.set(name, created.id);
      }
      run.counts.characters = backup.characters.length;
    }

    if (backup.worldbuilding.length > 0) {
      status("Creating worldbuilding entries...");
      for (const item of backup.worldbuilding) {
        await callCommand("create_worldbuilding_item", { input: { projectId, type: item.type, name: item.name, data: item.data } });
      }
      run.counts.worldbuilding = backup.worldbuilding.length;
    }

    if (backup.consistency.length > 0) {
      status("Creating consistency items...");
      for (const item of backup.consistency) {
        const input: CreateConsistencyItem = {
          projectId,
          category: item.category as CreateConsistencyItem["category"],
          title: item.title,
          content: item.content,
        };
        if (filled(item.reference)) input.reference = item.reference;
        await callCommand("create_consistency_item", { input });
      }
      run.counts.consistency = backup.consistency.length;
    }

    if (backup.relationships.length > 0 && (byId.size >= 2 || byName.size >= 2)) {
      status("Creating relationships...");
      let made = 0;
      for (const rel of backup.relationships) {
        const find = (id: string | undefined, name: string | undefined) =>
          (id !== undefined ? byId.get(id) : undefined) ?? (name !== undefined ? byName.get(name.toLowerCase()) : undefined);
        const pair = orderedPair(find(rel.characterId1, rel.character1), find(rel.characterId2, rel.character2));
        if (!pair) continue;
        try {
          await callCommand("create_relationship", {
            input: {
              projectId,
              characterId1: pair[0],
              characterId2: pair[1],
              type: rel.type,
              ...(filled(rel.description) ? { description: rel.description } : {}),
              ...(filled(rel.dynamics) ? { dynamics: rel.dynamics } : {}),
              ...(filled(rel.history) ? { history: rel.history } : {}),
            },
          });
          made += 1;
        } catch {
          // A link the core refuses (an unknown type, say) is left out; the rest of the book still comes in.
        }
      }
      if (made > 0) run.counts.relationships = made;
    }

    if (backup.timeline.length > 0) {
      status("Creating timeline events...");
      for (const event of backup.timeline) {
        const input: CreateTimelineEvent = {
          projectId,
          title: event.title,
          mode: event.mode as CreateTimelineEvent["mode"],
          sortOrder: event.sortOrder,
        };
        if (filled(event.description)) input.description = event.description;
        if (filled(event.eventDate)) input.eventDate = event.eventDate;
        await callCommand("create_timeline_event", { input });
      }
      run.counts.timeline = backup.timeline.length;
    }

    if (backup.compass) {
      status("Creating story compass...");
      const { theme, centralConflict, worldRules, characterGoals } = backup.compass;
      const input: UpsertStoryCompass = { projectId };
      if (filled(theme)) input.theme = theme;
      if (filled(centralConflict)) input.centralConflict = centralConflict;
      if (!isEmptyValue(worldRules)) input.worldRules = worldRules as string[];
      if (!isEmptyValue(characterGoals)) input.characterGoals = characterGoals as Record<string, string>;
      await callCommand("upsert_story_compass", { input });
      run.counts.compass = 1;
    }
  });
}

/** The nodes a manuscript's chapters become, as the review counts them and the run creates them. */
export function manuscriptNodes(chapters: readonly ChapterPiece[]): PlannedNode[] {
  return planChapterNodes(chapters).map((n) => ({ ...n, content: n.content }));
}

/** The style sheet proposed by the analysis, empty values left out. */
export function analysisStyle(analysis: ManuscriptAnalysis): ProjectStyle {
  const style: ProjectStyle = {};
  for (const key of ["genre", "tone", "pov", "tense"] as const) if (analysis[key] !== "") style[key] = analysis[key];
  if (analysis.themes.length > 0) style.themes = analysis.themes as string[];
  return style;
}

/** A manuscript as a new project: the analysis's project data, the planned binder, then the story bible it proposes. */
export function importManuscript(
  chapters: readonly ChapterPiece[],
  analysis: ManuscriptAnalysis,
  status: StatusSink,
): Promise<ImportResult> {
  return withRollback(status, async (run) => {
    const projectId = await createHidden(run, { title: analysis.title, idea: analysis.idea, style: analysisStyle(analysis) });
    if (analysis.outline.length > 0) {
      await callCommand("update_project", { id: projectId, input: { outline: { acts: analysis.outline } } });
    }
    status("Creating chapters...");
    countNodes(run.counts, await createNodes(projectId, manuscriptNodes(chapters)));

    if (analysis.characters.length > 0) {
      status("Creating characters...");
      const byName = new Map<string, string>();
      for (const character of analysis.characters) {
        const created = await callCommand("create_character", {
          input: { projectId, payload: analysisCharacterProfile(character) },
        });
        const name = modelText(character.name);
        if (name !== undefined) byName.set(name.toLowerCase(), created.id);
      }
      run.counts.characters = analysis.characters.length;
      if (analysis.relationships.length > 0) {
        status("Creating relationships...");
        let made = 0;
        for (const rel of analysis.relationships) {
          const find = (name: unknown) => {
            const text = modelText(name);
            return text === undefined ? undefined : byName.get(text.toLowerCase());
          };
          const pair = orderedPair(find(rel.character1), find(rel.character2));
          if (!pair) continue;
          const description = modelText(rel.description);
          try {
            await callCommand("create_relationship", {
              input: {
                projectId,
                characterId1: pair[0],
                characterId2: pair[1],
                type: rel.type as string,
                ...(description !== undefined ? { description } : {}),
              },
            });
            made += 1;
          } catch {
            // A link the core refuses is left out; the characters themselves are in.
          }
        }
        if (made > 0) run.counts.relationships = made;
      }
    }

    if (analysis.worldbuilding.length > 0) {
      status("Creating worldbuilding entries...");
      for (const item of analysis.worldbuilding) {
        await callCommand("create_worldbuilding_item", {
          input: {
            projectId,
            type: item.type as string,
            // A missing name is sent missing: the core refuses the entry and the import is undone.
            name: modelText(item.name) as string,
            data: { description: modelText(item.description) ?? "" },
          },
        });
      }
      run.counts.worldbuilding = analysis.worldbuilding.length;
    }

    if (analysis.consistency.length > 0) {
      status("Creating consistency items...");
      for (const item of analysis.consistency) {
        await callCommand("create_consistency_item", {
          input: {
            projectId,
            category: item.category as CreateConsistencyItem["category"],
            title: modelText(item.title) as string,
            content: modelText(item.content) as string,
          },
        });
      }
      run.counts.consistency = analysis.consistency.length;
    }

    if (analysis.timeline.length > 0) {
      status("Creating timeline events...");
      for (const [sortOrder, event] of analysis.timeline.entries()) {
        const input: CreateTimelineEvent = { projectId, title: modelText(event.title) as string, mode: "STORY", sortOrder };
        const description = modelText(event.description);
        const eventDate = modelText(event.eventDate);
        if (description !== undefined) input.description = description;
        if (eventDate !== undefined) input.eventDate = eventDate;
        await callCommand("create_timeline_event", { input });
      }
      run.counts.timeline = analysis.timeline.length;
    }
  });
}
