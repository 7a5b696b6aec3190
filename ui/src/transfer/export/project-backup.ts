// The full-project backup: one JSON document holding every record of a book, read back by the
// import dialog. Keys and their order are fixed; add nothing without a new `exportVersion`.
import type { Character, CharacterRelationship } from "../../core/records/characters";
import type { ConsistencyItem } from "../../core/records/consistency-items";
import type { Project } from "../../core/records/projects";
import type { StoryCompass } from "../../core/records/story-compass";
import type { TimelineEvent } from "../../core/records/timeline-events";
import type { WorldbuildingItem } from "../../core/records/worldbuilding-items";
import type { Chapter } from "../../lib/binder-tree";
import { characterDisplayName } from "../../lib/character-template";

export type BackupRelationship = CharacterRelationship & { character1: string; character2: string };

export interface ProjectBackup {
  exportVersion: "1.0";
  exportedAt: string;
  project: Project;
  chapters: Chapter[];
  characters: Character[];
  consistency: ConsistencyItem[];
  worldbuilding: WorldbuildingItem[];
  relationships: BackupRelationship[];
  timeline: TimelineEvent[];
  compass: StoryCompass | null;
}

export interface ProjectRecords {
  project: Project;
  chapters: readonly Chapter[];
  characters: readonly Character[];
  consistency: readonly ConsistencyItem[];
  worldbuilding: readonly WorldbuildingItem[];
  relationships: readonly CharacterRelationship[];
  timeline: readonly TimelineEvent[];
  compass: StoryCompass | null;
}

export function buildProjectBackup(records: ProjectRecords, now: Date = new Date()): ProjectBackup {
  const names = new Map(records.characters.map((c) => [c.id, characterDisplayName(c.payload)]));
  return {
    exportVersion: "1.0",
    exportedAt: now.toISOString(),
    project: records.project,
    chapters: [...records.chapters],
    characters: [...records.characters],
    consistency: [...records.consistency],
    worldbuilding: [...records.worldbuilding],
    relationships: records.relationships.map((r) => ({
      ...r,
      character1: names.get(r.characterId1) ?? "",
      character2: names.get(r.characterId2) ?? "",
    })),
    timeline: [...records.timeline],
    compass: records.compass,
  };
}

/** The backup's file name: the title's stem, "_full_export_" and the UTC date. */
export function backupFileName(stem: string, now: Date = new Date()): string {
  return `${stem}_full_export_${now.toISOString().slice(0, 10)}.json`;
}

/** The backup as the file holds it: JSON indented by two spaces. */
export function backupText(backup: ProjectBackup): string {
  return JSON.stringify(backup, null, 2);
}
