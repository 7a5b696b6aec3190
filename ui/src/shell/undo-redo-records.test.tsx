// Undo and Redo through the page's own path in the editors whose text field shows one record after
// another: the Draft tab's chapter text and the Characters tab's profile fields. Two records may
// hold the same text (both empty), so only the `data-record` the tab puts around its editor keeps
// the steps typed for one record out of the next.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, expect, test, vi } from "vitest";
import type { Chapter } from "../core/records/chapters";
import type { Character } from "../core/records/characters";
import { emptyCharacterProfile, type CharacterProfile } from "../lib/character-template";
import { backspace, type } from "../test/engine-typing";
import { fakeCore, type FakeCore } from "../test/fake-core";
import { chapterRecord, projectRecord } from "../test/project-fixtures";

let core: FakeCore;
let menu: ((id: unknown) => void) | null = null;
const flushers = new Set<() => Promise<void> | void>();
vi.mock("../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: (flusher: () => Promise<void>) => {
    flushers.add(flusher);
    return () => flushers.delete(flusher);
  },
  flushPendingSaves: async () => {
    await Promise.all([...flushers].map((f) => f()));
  },
  listen: async (_event: string, handler: (id: unknown) => void) => {
    menu = handler;
    return () => (menu = null);
  },
}));
// The binder's rows as plain buttons: the real list draws only the rows in a scroll box's view,
// and jsdom lays nothing out.
vi.mock("../pages/project/draft/binder-tree-view", () => ({
  BinderTreeView: ({ flat, actions }: { flat: Array<{ node: Chapter }>; actions: { selectChapter: (id: string) => void } }) => (
    <ul data-testid="binder">
      {flat.map((e) => (
        <li key={e.node.id}>
          <button type="button" onClick={() => actions.selectChapter(e.node.id)}>
            {e.node.title}
          </button>
        </li>
      ))}
    </ul>
  ),
}));
const { installUndoRedo } = await import("./undo-redo");
const { DraftTab } = await import("../pages/project/draft/draft-tab");
const { CharactersTab } = await import("../pages/project/characters/characters-tab");
const draftSaver = await import("../pages/project/draft/draft-saver");
const characterSaver = await import("../pages/project/characters/character-saver");

let remove: () => void = () => {};
beforeAll(() => {
  remove = installUndoRedo();
});
afterAll(() => remove());

// What the core holds: the chapters' text and the characters' physical description, all empty.
let chapters: Record<string, string | null>;
let descriptions: Record<string, string>;

function character(id: string, name: string): Character {
  const payload = emptyCharacterProfile();
  payload.coreInfo.fullName = name;
  payload.coreInfo.physicalDescription = descriptions[id];
  return { id, projectId: "p", payload, seriesId: null, sortOrder: null, groupName: null, createdAt: "2026-01-01T00:00:00Z", updatedAt: "" };
}
const cast = () => [character("ada", "Ada Quill"), character("bo", "Bo Reed")];

beforeEach(() => {
  vi.useFakeTimers();
  chapters = { A: null, B: null };
  descriptions = { ada: "", bo: "" };
  const chapter = (id: string) => chapterRecord({ id, projectId: "p", title: id, content: chapters[id], sortOrder: id.charCodeAt(0) });
  core = fakeCore({
    get_project: projectRecord({ id: "p" }),
    get_settings: { typewriterMode: false },
    list_chapters: () => Object.keys(chapters).map(chapter),
    update_chapter: ({ id, input }: Record<string, unknown>) => {
      chapters[id as string] = (input as { content: string }).content;
      return chapter(id as string);
    },
    update_project: projectRecord({ id: "p" }),
    list_scene_notes: [],
    list_characters: cast,
    list_relationships: [],
    update_character: ({ id, payload }: Record<string, unknown>) => {
      descriptions[id as string] = (payload as CharacterProfile).coreInfo.physicalDescription;
      return character(id as string, "");
    },
    list_worldbuilding_items: [],
    list_consistency_items: [],
    get_story_compass: null,
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settle = (ms = 0) => act(async () => vi.advanceTimersByTimeAsync(ms));
const record = (field: HTMLElement) => field.closest("[data-record]")?.getAttribute("data-record");

interface Editor {
  name: string;
  mount: () => void;
  /** The two records, equal in text, by their ids and as the writer picks them. */
  records: Array<{ id: string; pick: string }>;
  open: (pick: string) => HTMLTextAreaElement | HTMLInputElement;
  /** What the core holds for each record, once the tab's autosave has run. */
  stored: () => Record<string, string | null>;
  saveDelay: number;
}

const editors: Editor[] = [
  {
    name: "a chapter's text in the Draft tab",
    mount: () => render(<DraftTab projectId="p" />),
    records: [
      { id: "A", pick: "A" },
      { id: "B", pick: "B" },
    ],
    open: (pick) => {
      fireEvent.click(within(screen.getByTestId("binder")).getByRole("button", { name: pick }));
      return screen.getByLabelText(`Text of ${pick}`);
    },
    stored: () => chapters,
    saveDelay: draftSaver.AUTOSAVE_DELAY_MS,
  },
  {
    name: "a character's physical description in the Characters tab",
    mount: () => render(<CharactersTab projectId="p" />),
    records: [
      { id: "ada", pick: "Ada Quill" },
      { id: "bo", pick: "Bo Reed" },
    ],
    open: (pick) => {
      fireEvent.click(within(screen.getByTestId("character-list")).getByRole("button", { name: new RegExp(`^${pick}`) }));
      return screen.getByLabelText("Physical Description");
    },
    stored: () => descriptions,
    saveDelay: characterSaver.AUTOSAVE_DELAY_MS,
  },
];

// The keys, and the Edit menu's items as the window sends them.
const presses = {
  "ctrl+z": { key: "z", shiftKey: false },
  "ctrl+shift+z": { key: "Z", shiftKey: true },
  "ctrl+y": { key: "y", shiftKey: false },
  "menu undo": "undo",
  "menu redo": "redo",
} as const;
const press = (name: keyof typeof presses) =>
  act(() => {
    const how = presses[name];
    if (typeof how === "string") menu!(how);
    else fireEvent.keyDown(document.activeElement ?? document.body, { ...how, ctrlKey: true });
  });

// Each leaves the first record empty with steps to take back: Undo would bring back the deleted
// text, Redo the undone typing.
const emptied = [
  {
    way: "deleted all, then Undo",
    empty: async (field: HTMLTextAreaElement | HTMLInputElement) => {
      field.setSelectionRange(0, field.value.length);
      backspace(field);
    },
    keys: ["ctrl+z", "menu undo"] as const,
  },
  {
    way: "undone, then Redo",
    empty: async () => {
      await press("ctrl+z");
      await press("ctrl+z");
    },
    keys: ["ctrl+shift+z", "ctrl+y", "menu redo"] as const,
  },
];
const cases = editors.flatMap((editor) => emptied.map((e) => [`${editor.name}, ${e.way}`, { ...editor, ...e }] as const));

test.each(cases)("%s in another record with the same text: nothing of the first comes in", async (_case, { mount, records, open, stored, saveDelay, empty, keys }) => {
  const [first, second] = records;
  mount();
  await settle();
  let field = open(first.pick);
  await settle();
  const shownFirst = record(field);
  field.focus();
  type(field, "Secret plan");
  await empty(field);
  expect(field.value).toBe("");
  await settle(saveDelay);

  field = open(second.pick);
  await settle();
  expect(field.value).toBe("");
  field.focus();
  for (const key of keys) {
    await press(key);
    expect(field.value, key).toBe("");
  }
  // Its own typing there is undone as usual.
  type(field, "Own");
  await press("ctrl+z");
  expect(field.value).toBe("");
  await press("ctrl+y");
  expect(field.value).toBe("Own");
  await settle(saveDelay);
  expect(stored()).toEqual({ [first.id]: "", [second.id]: "Own" });
  // The tab names around its field the record the field shows.
  expect([shownFirst, record(field)]).toEqual([first.id, second.id]);
});
