import { describe, expect, it } from "vitest";
import type { Character, CharacterRelationship } from "../../core/records/characters";
import { chapterRecord, projectRecord } from "../../test/project-fixtures";
import { backupFileName, backupText, buildProjectBackup } from "./project-backup";

const character = (id: string, name: string): Character => ({
  id,
  projectId: "p",
  payload: { coreInfo: { fullName: name } },
  seriesId: null,
  sortOrder: 0,
  groupName: null,
  createdAt: "c",
  updatedAt: "u",
});

const rel: CharacterRelationship = {
  id: "r",
  projectId: "p",
  characterId1: "a",
  characterId2: "gone",
  type: "FAMILY",
  description: null,
  dynamics: null,
  history: null,
  createdAt: "c",
  updatedAt: "u",
};

describe("project backup", () => {
  const now = new Date("2024-05-01T23:59:58.007Z");
  const backup = buildProjectBackup(
    {
      project: projectRecord({ id: "p", title: "Book" }),
      chapters: [chapterRecord({ id: "c1" })],
      characters: [character("a", "Ann")],
      consistency: [],
      worldbuilding: [],
      relationships: [rel],
      timeline: [],
      compass: null,
    },
    now,
  );

  it("keeps its keys in order and names the linked characters", () => {
    const parsed = JSON.parse(backupText(backup)) as Record<string, unknown>;
    expect(Object.keys(parsed)).toEqual(["exportVersion", "exportedAt", "project", "chapters", "characters", "consistency", "worldbuilding", "relationships", "timeline", "compass"]);
    expect(parsed.exportVersion).toBe("1.0");
    expect(parsed.exportedAt).toBe("2024-05-01T23:59:58.007Z");
    expect(parsed.compass).toBeNull();
    const [r] = parsed.relationships as Array<Record<string, unknown>>;
    expect(Object.keys(r).slice(-2)).toEqual(["character1", "character2"]);
    expect([r.character1, r.character2]).toEqual(["Ann", ""]);
    expect(backupText(backup).split("\n")[1]).toBe('  "exportVersion": "1.0",');
  });

  it("names the file by stem and UTC date", () => {
    expect(backupFileName("book", now)).toBe("book_full_export_2024-05-01.json");
  });
});
