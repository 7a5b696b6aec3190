import { expect, test } from "vitest";
import type { Chapter } from "../../../core/records/chapters";
import type { TimelineEvent } from "../../../core/records/timeline-events";
import { chapterRecord, TWO_CHAPTER_READING, twoChapterBinder } from "../../../test/project-fixtures";
import {
  chapterLabel,
  characterChoices,
  characterLabel,
  createInput,
  emptyForm,
  formFromEvent,
  linkableNodes,
  modeForView,
  reorderedSortOrders,
  storyEvents,
  storySummary,
  updateInput,
  type EventForm,
} from "./timeline-events";

const event = (id: string, sortOrder: number, overrides: Partial<TimelineEvent> = {}): TimelineEvent => ({
  id,
  projectId: "p",
  title: id,
  description: null,
  eventDate: null,
  mode: "STORY",
  linkedChapterId: null,
  linkedCharacterId: null,
  sortOrder,
  createdAt: "",
  updatedAt: "",
  ...overrides,
});

const form = (overrides: Partial<EventForm>): EventForm => ({ ...emptyForm("STORY"), ...overrides });

test.each([
  ["a new event leaves out what is empty", form({ title: "  Siege  ", description: "  ", eventDate: "", mode: "HISTORICAL" }), { projectId: "p", title: "Siege", mode: "HISTORICAL" }],
  [
    "a new event sends its trimmed texts and links",
    form({ title: "Siege", description: " Walls fall \n", eventDate: " 1142 ", linkedChapterId: "c1", linkedCharacterId: "k1" }),
    { projectId: "p", title: "Siege", mode: "STORY", description: "Walls fall", eventDate: "1142", linkedChapterId: "c1", linkedCharacterId: "k1" },
  ],
])("create: %s", (_name, values, expected) => {
  expect(createInput("p", values)).toEqual(expected);
});

test.each([
  [
    "cleared texts and links are sent empty",
    form({ title: "Siege", description: "   ", eventDate: "", linkedChapterId: "", linkedCharacterId: "" }),
    { title: "Siege", description: "", eventDate: "", mode: "STORY", linkedChapterId: "", linkedCharacterId: "" },
  ],
  [
    "kept values are sent trimmed",
    form({ title: " Siege ", description: " d ", eventDate: "Dawn", mode: "COMBINED", linkedChapterId: "c1", linkedCharacterId: "k1" }),
    { title: "Siege", description: "d", eventDate: "Dawn", mode: "COMBINED", linkedChapterId: "c1", linkedCharacterId: "k1" },
  ],
])("update: %s", (_name, values, expected) => {
  expect(updateInput(values)).toEqual(expected);
});

test("an event fills the form with empty fields for what it lacks", () => {
  expect(formFromEvent(event("a", 0, { mode: "HISTORICAL", eventDate: "Dawn" }))).toEqual({
    title: "a",
    description: "",
    eventDate: "Dawn",
    mode: "HISTORICAL",
    linkedChapterId: "",
    linkedCharacterId: "",
  });
});

test.each([
  ["story", "STORY"],
  ["historical", "HISTORICAL"],
  ["combined", "COMBINED"],
] as const)("a new event in the %s view starts as %s", (view, mode) => {
  expect(modeForView(view)).toBe(mode);
});

test("the story timeline narrows to one character; the summary counts distinct links", () => {
  const events = [
    event("a", 0, { linkedCharacterId: "k1", linkedChapterId: "c1" }),
    event("b", 1, { linkedCharacterId: "k1", linkedChapterId: "c2" }),
    event("c", 2, { linkedCharacterId: "k2", linkedChapterId: "c1" }),
    event("d", 3, { mode: "HISTORICAL", linkedCharacterId: "k1" }),
    event("e", 4),
  ];
  expect(storyEvents(events, null).map((e) => e.id)).toEqual(["a", "b", "c", "e"]);
  expect(storyEvents(events, "k1").map((e) => e.id)).toEqual(["a", "b"]);
  expect(storySummary(storyEvents(events, null))).toEqual({ events: 4, characters: 2, chapters: 2 });
});

test.each([
  ["no link", null, ""],
  ["a loaded character", "k1", "Elara"],
  ["a character without a name", "k2", "Unnamed"],
  ["a character not loaded", "k9", "Unknown"],
])("character label: %s", (_name, id, label) => {
  const characters = characterChoices([{ id: "k1", payload: { coreInfo: { fullName: "Elara" } } }, { id: "k2", payload: {} }, { payload: {} }, null]);
  expect(characterLabel(id, characters)).toBe(label);
});

test.each([
  ["no link", null, ""],
  ["a loaded node", "c1", "One"],
  ["a node not loaded", "c9", "Unknown"],
])("chapter label: %s", (_name, id, label) => {
  expect(chapterLabel(id, [{ id: "c1", title: "One" } as Chapter])).toBe(label);
});

test.each([
  ["down past two", ["a", "b", "c", "d"], "a", "c", { b: 0, c: 1, a: 2 }],
  ["up to the top", ["a", "b", "c", "d"], "d", "a", { d: 0, a: 1, b: 2, c: 3 }],
  ["onto itself", ["a", "b"], "a", "a", {}],
  ["an unknown id", ["a", "b"], "x", "a", {}],
])("reorder %s", (_name, ids, moved, over, expected) => {
  const events = ids.map((id, index) => event(id, index));
  expect(Object.fromEntries(reorderedSortOrders(events, moved, over).map((c) => [c.id, c.sortOrder]))).toEqual(expected);
});

test("a reorder renumbers shared and scattered sort orders and keeps other timelines in place", () => {
  // b and h share 3 (a sync of an earlier build); h belongs to the historical timeline.
  const events = [event("a", 0), event("h", 3, { mode: "HISTORICAL" }), event("b", 3), event("c", 10)];
  expect(reorderedSortOrders(events, "c", "a")).toEqual([
    { id: "c", sortOrder: 0 },
    { id: "a", sortOrder: 1 },
    { id: "h", sortOrder: 2 },
  ]);
});

test("the Linked Chapter choices are the chapters and scenes in the order the manuscript reads", () => {
  const nodes = [...twoChapterBinder(), chapterRecord({ id: "notes", title: "Notes", nodeType: "FOLDER", sortOrder: 2 })];
  expect(linkableNodes(nodes).map((n) => n.title)).toEqual(TWO_CHAPTER_READING);
});
