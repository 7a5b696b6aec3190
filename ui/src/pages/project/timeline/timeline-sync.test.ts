import { afterEach, expect, test, vi } from "vitest";
import type { Chapter } from "../../../core/records/chapters";
import type { CreateTimelineEvent, TimelineEvent } from "../../../core/records/timeline-events";
import { historicalEventFrom, syncNotice, syncTimeline, type SyncCalls } from "./timeline-sync";

const event = (title: string, mode: TimelineEvent["mode"] = "STORY"): TimelineEvent => ({
  id: `e-${title}`,
  projectId: "p",
  title,
  description: null,
  eventDate: null,
  mode,
  linkedChapterId: null,
  linkedCharacterId: null,
  sortOrder: 0,
  createdAt: "",
  updatedAt: "",
});

const node = (id: string, title: string, nodeType = "CHAPTER") => ({ id, title, nodeType }) as Chapter;
const history = (name: string, data: unknown = {}) => ({ id: `w-${name}`, type: "HISTORY", name, data });

function calls(parts: Partial<SyncCalls> & { outline?: unknown } = {}) {
  const created: CreateTimelineEvent[] = [];
  const all: SyncCalls = {
    listEvents: async () => [],
    listChapters: async () => [],
    getOutline: async () => parts.outline ?? null,
    listWorldItems: async () => [],
    createEvent: async (input) => {
      created.push(input);
      return {};
    },
    ...parts,
  };
  return { all, created };
}

const outline = (...titles: string[]) => ({ acts: [{ title: "Act", scenes: titles.map((title) => ({ title, summary: `About ${title}` })) }] });

afterEach(() => vi.restoreAllMocks());

test("scenes titled like a stored event (any case, any spaces) are passed over; no sort order is sent", async () => {
  const { all, created } = calls({ outline: outline("Arrival", " BATTLE ", "Escape"), listEvents: async () => [event(" battle", "HISTORICAL")] });
  expect(await syncTimeline("p", all)).toEqual({ story: 2, historical: 0 });
  expect(created).toEqual([
    { projectId: "p", title: "Arrival", mode: "STORY", description: "About Arrival" },
    { projectId: "p", title: "Escape", mode: "STORY", description: "About Escape" },
  ]);
  expect(created.every((input) => !("sortOrder" in input))).toBe(true);
});

test.each([
  ["a chapter of the same title", [node("c1", "the gate")], "c1"],
  ["a scene of the same title", [node("s1", " The Gate ", "SCENE")], "s1"],
  ["the last of several nodes with the title", [node("c1", "The Gate"), node("s2", "The gate", "SCENE")], "s2"],
  ["a part is never linked", [node("p1", "The Gate", "PART")], undefined],
  ["a folder is never linked", [node("f1", "The Gate", "FOLDER")], undefined],
  ["no node of that title", [node("c1", "Elsewhere")], undefined],
])("a scene is linked to %s", async (_name, nodes, linked) => {
  const { all, created } = calls({ outline: outline("The Gate"), listChapters: async () => nodes });
  await syncTimeline("p", all);
  expect(created[0].linkedChapterId).toBe(linked);
});

test.each([
  ["dateOrEra first", { dateOrEra: "Year 3", date: "1 May", era: "Old" }, "Year 3"],
  ["the World tab's own date detail", { date: " 1 May 1142 ", timestamp: "t", era: "Old" }, "1 May 1142"],
  ["a timestamp", { timestamp: "t0", era: "Old" }, "t0"],
  ["an era alone", { era: "The Old Kingdom" }, "The Old Kingdom"],
  ["blank keys are passed over", { dateOrEra: "  ", date: "", era: "Late" }, "Late"],
  ["no date key", { cause: "war" }, undefined],
  ["a date that is not text", { date: 1142 }, undefined],
])("a HISTORY item's date: %s", (_name, data, date) => {
  expect(historicalEventFrom(history("Fall", data))?.eventDate).toBe(date);
});

test.each([
  ["another type", { type: "LOCATION", name: "Town", data: {} }, null],
  ["a blank name", history("   "), null],
  ["not an object", "HISTORY", null],
  ["data that is not an object", history("Fall", "text"), { title: "Fall", mode: "HISTORICAL" }],
  ["a description", history(" Fall ", { description: "It fell." }), { title: "Fall", mode: "HISTORICAL", description: "It fell." }],
])("a world item as a historical event: %s", (_name, item, expected) => {
  expect(historicalEventFrom(item)).toEqual(expected);
});

test("historical events come after the story events and skip what is already there", async () => {
  const { all, created } = calls({
    outline: outline("Dawn"),
    listEvents: async () => [event("Old War", "HISTORICAL")],
    listWorldItems: async () => [history("old war"), history("Founding", { era: "First Age" }), { type: "CULTURE", name: "Dawn" }],
  });
  expect(await syncTimeline("p", all)).toEqual({ story: 1, historical: 1 });
  expect(created.map((c) => [c.title, c.mode, c.eventDate])).toEqual([
    ["Dawn", "STORY", undefined],
    ["Founding", "HISTORICAL", "First Age"],
  ]);
});

test.each([
  ["two scenes (any case, any spaces)", outline("Dawn", " DAWN ", "Dusk"), [], { story: 2, historical: 0 }, ["Dawn", "Dusk"]],
  ["a scene and a HISTORY item", outline("Dawn"), [history("dawn")], { story: 1, historical: 0 }, ["Dawn"]],
  ["two HISTORY items", null, [history("Fall"), history(" fall "), history("Rise")], { story: 0, historical: 2 }, ["Fall", "Rise"]],
])("one run creates one event per title: %s", async (_name, plan, worldItems, counts, titles) => {
  const { all, created } = calls({ outline: plan, listWorldItems: async () => worldItems });
  expect(await syncTimeline("p", all)).toEqual(counts);
  expect(created.map((c) => c.title)).toEqual(titles);
});

test("a failed read of the events stops the sync before anything is created", async () => {
  const { all, created } = calls({ outline: outline("Dawn"), listEvents: () => Promise.reject("database is locked") });
  await expect(syncTimeline("p", all)).rejects.toBe("database is locked");
  expect(created).toEqual([]);
});

test("a second sync over what the first created adds nothing", async () => {
  const stored: TimelineEvent[] = [];
  const { all } = calls({
    outline: outline("Dawn", "Dusk"),
    listEvents: async () => [...stored],
    createEvent: async (input) => stored.push(event(input.title, input.mode)),
  });
  expect(await syncTimeline("p", all)).toEqual({ story: 2, historical: 0 });
  expect(await syncTimeline("p", all)).toEqual({ story: 0, historical: 0 });
  expect(stored).toHaveLength(2);
});

test("a failed create is logged and the sync goes on; the same title is tried again later", async () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  let first = true;
  const tried: string[] = [];
  const { all } = calls({
    outline: outline("Dawn", "Dawn", "Dusk"),
    createEvent: async (input) => {
      tried.push(input.title);
      if (first) {
        first = false;
        throw "FOREIGN KEY constraint failed";
      }
    },
  });
  expect(await syncTimeline("p", all)).toEqual({ story: 2, historical: 0 });
  expect(tried).toEqual(["Dawn", "Dawn", "Dusk"]);
  expect(warn).toHaveBeenCalledWith('Failed to create story event "Dawn":', "FOREIGN KEY constraint failed");
});

test.each([
  [{ story: 0, historical: 0 }, "info", "Timeline is already in sync with your outline and worldbuilding."],
  [{ story: 1, historical: 0 }, "success", "Added 1 story event from your outline."],
  [{ story: 2, historical: 0 }, "success", "Added 2 story events from your outline."],
  [{ story: 0, historical: 1 }, "success", "Added 1 historical event from your outline and worldbuilding."],
  [{ story: 3, historical: 2 }, "success", "Added 3 story events and 2 historical events from your outline and worldbuilding."],
])("notice for %j", (counts, kind, text) => {
  expect(syncNotice(counts)).toEqual({ kind, text });
});
