// The Characters tab against a scripted core: nothing typed is lost across selection changes, late
// answers for a book the writer left are dropped, and the AI answers are checked before anything is stored.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import { emptyCharacterProfile } from "../../../lib/character-template";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";

// Rendering the whole tab is slow on a busy machine; the default limit is for small components.
vi.setConfig({ testTimeout: 20_000 });

let core: FakeCore;
const notices: string[] = [];
const runChat = vi.fn<(messages: unknown, options: unknown) => Promise<string>>();
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
vi.mock("../../../components/notifications", () => {
  const push = (text: string) => void notices.push(text);
  return { notify: { message: push, success: push, error: push, dismissAll: () => undefined } };
});
vi.mock("../../../ai", async (original) => ({ ...(await original<typeof import("../../../ai")>()), runChat: (m: unknown, o: unknown) => runChat(m, o) }));
const { CharactersTab } = await import("./characters-tab");
const { AUTOSAVE_DELAY_MS } = await import("./character-saver");

function character(id: string, name: string, projectId = "p1"): Character {
  const payload = emptyCharacterProfile();
  payload.coreInfo.fullName = name;
  return { id, projectId, payload, seriesId: null, sortOrder: null, groupName: null, createdAt: `2026-01-01T00:00:0${id.length}Z`, updatedAt: "" };
}

const casts: Record<string, Character[]> = {};
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  notices.length = 0;
  runChat.mockReset();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  casts.p1 = [character("a", "Ada"), character("b", "Bo")];
  casts.p2 = [character("z", "Zed", "p2")];
  core = fakeCore({
    list_characters: ({ projectId }: Record<string, unknown>) => casts[projectId as string] ?? [],
    list_relationships: [],
    get_project: ({ id }: Record<string, unknown>) => projectRecord({ id: id as string }),
    update_character: ({ id, payload }: Record<string, unknown>) => ({ ...character(id as string, ""), payload }),
    create_character: ({ input }: Record<string, unknown>) => ({ ...character("new", ""), payload: (input as { payload: unknown }).payload }),
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const saves = () => core.calls.filter((c) => c.command === "update_character").map((c) => [c.args.id, (c.args.payload as ReturnType<typeof emptyCharacterProfile>).coreInfo.age]);
const card = (name: string) => within(screen.getByTestId("character-list")).getByRole("button", { name: new RegExp(`^${name}`) });
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

test("switching to another character within a second saves the first one's edits first", async () => {
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "31" } });
  fireEvent.click(card("Bo"));
  await settle();
  expect(saves()).toEqual([["a", "31"]]);
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "");
  // Back to Ada before any reload: the editor shows what was sent, not the list's older copy.
  fireEvent.click(card("Ada"));
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "31");
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  expect(saves()).toEqual([["a", "31"]]);
});

test("clicking the open character while its save is pending sends the pending profile and keeps it on screen", async () => {
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "40" } });
  fireEvent.click(card("Ada"));
  await settle();
  expect(saves()).toEqual([["a", "40"]]);
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "40");
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  expect(saves()).toHaveLength(1);
});

// A late failure is dropped too, neither shown nor logged: its notice would speak of a book no longer on screen.
test.each([
  ["list", false],
  ["failure", true],
])("a late %s of the book the writer left is dropped; its pending save goes to its own character", async (_name, fails) => {
  let release: () => void = () => undefined;
  core.answers.set("list_characters", ({ projectId }: Record<string, unknown>) =>
    projectId === "p1" && core.calls.filter((c) => c.command === "list_characters").length > 1
      ? new Promise<Character[] | Failure>((resolve) => (release = () => resolve(fails ? new Failure("locked") : casts.p1)))
      : casts[projectId as string],
  );
  const view = render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "52" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS + 10));
  // The autosave's reload of p1 hangs; meanwhile the workspace moves to p2.
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "53" } });
  view.rerender(<CharactersTab projectId="p2" />);
  await settle();
  expect(saves()).toEqual([
    ["a", "52"],
    ["a", "53"],
  ]);
  await screen.findByRole("button", { name: /^Zed/ });
  release();
  await settle();
  expect(within(screen.getByTestId("character-list")).queryByText("Ada")).toBeNull();
  expect(screen.getByTestId("characters-header").textContent).toBe("Characters (1)");
  expect(notices).toEqual([]);
  expect(console.error).not.toHaveBeenCalled();
});

test.each([
  ["an empty object", "{}"],
  ["a list", '[{"name":"Mira"}]'],
  ["a blank name", '{"name":"  ","role":"smuggler"}'],
])("a generated answer with %s is refused and nothing is stored", async (_name, answer) => {
  runChat.mockResolvedValue(answer);
  render(<CharactersTab projectId="p1" />);
  await screen.findByRole("button", { name: /^Ada/ });
  fireEvent.click(screen.getByRole("button", { name: "AI Generate" }));
  await settle();
  expect(notices).toContain("Failed to generate character profile");
  expect(core.calls.some((c) => c.command === "create_character")).toBe(false);
});

// "AI Generate" answers while the writer does one of these; only one who waited sees the new character open.
const typeDescription = () => {
  const field = screen.getByLabelText("Physical Description");
  field.focus();
  fireEvent.change(field, { target: { value: "Tall and" } });
  return field;
};
test.each([
  { name: "waits with no character open", openFirst: null, meanwhile: () => null, shown: "Mira Vale", storedOn: null },
  {
    name: "opens another character and types in its Physical Description",
    openFirst: null,
    meanwhile: () => {
      fireEvent.click(card("Bo"));
      return typeDescription();
    },
    shown: "Bo",
    storedOn: "b",
  },
  { name: "types in the character open when asking", openFirst: "Ada", meanwhile: typeDescription, shown: "Ada", storedOn: "a" },
  {
    name: "opens another character without typing",
    openFirst: "Ada",
    meanwhile: () => {
      fireEvent.click(card("Bo"));
      return null;
    },
    shown: "Bo",
    storedOn: null,
  },
])("a generated character that arrives while the writer $name", async ({ openFirst, meanwhile, shown, storedOn }) => {
  let answer: (text: string) => void = () => undefined;
  runChat.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
  core.answers.set("create_character", ({ input }: Record<string, unknown>) => {
    const made = { ...character("new", ""), payload: (input as { payload: Character["payload"] }).payload };
    casts.p1 = [...casts.p1, made];
    return made;
  });
  render(<CharactersTab projectId="p1" />);
  await screen.findByRole("button", { name: /^Ada/ });
  if (openFirst) fireEvent.click(card(openFirst));
  fireEvent.click(screen.getByRole("button", { name: "AI Generate" }));
  const field = meanwhile();
  await act(async () => answer('{"name":"Mira Vale","role":"smuggler"}'));
  await settle();
  expect(card("Mira Vale")).toBeTruthy();
  expect(core.calls.filter((c) => c.command === "create_character")).toHaveLength(1);
  expect(screen.getByLabelText("Full Name")).toHaveProperty("value", shown);
  if (!field) return;
  // The rest of the sentence goes where the writer was typing, and is stored on that character.
  expect(document.activeElement).toBe(field);
  expect(field).toHaveProperty("value", "Tall and");
  fireEvent.change(field, { target: { value: "Tall and thin" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  const described = core.calls
    .filter((c) => c.command === "update_character")
    .map((c) => [c.args.id, (c.args.payload as ReturnType<typeof emptyCharacterProfile>).coreInfo.physicalDescription]);
  expect(described).toEqual([[storedOn, "Tall and thin"]]);
});

test("a section accept that cannot be stored leaves the editor as it was", async () => {
  runChat.mockResolvedValue('{"fullName":"Ada","age":"99"}');
  core.answers.set("update_character", new Failure("disk full"));
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  fireEvent.click(screen.getByRole("button", { name: "Regenerate Core Information with AI" }));
  fireEvent.click(screen.getByRole("button", { name: "Generate" }));
  await settle();
  const review = await screen.findByRole("dialog", { name: /Regenerate Core Info/ });
  fireEvent.click(within(review).getByRole("button", { name: "Accept" }));
  await settle();
  expect(notices).toContain("Couldn't apply the change");
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "");
  fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Reject" }));
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  // Nothing tried to store the proposal again behind the writer's back.
  expect(core.calls.filter((c) => c.command === "update_character")).toHaveLength(1);
});

test("an open character the book stops listing stays in the editor without a crash", async () => {
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  // Ada leaves the list (the book left its series, or she was deleted from another book).
  casts.p1 = [character("b", "Bo")];
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "7" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS + 10));
  expect(screen.getByTestId("characters-header").textContent).toBe("Characters (1)");
  expect(screen.getByLabelText("Full Name")).toHaveProperty("value", "Ada");
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "7");
  fireEvent.click(screen.getByRole("button", { name: /^Relationships$/ }));
  expect(screen.getByText(/No linked characters yet/)).toBeTruthy();
});

test("a tab built again while the last edit's save waits or runs shows that edit and stores it", async () => {
  // This core keeps what it is sent, as the real one does.
  core.answers.set("update_character", ({ id, payload }: Record<string, unknown>) => {
    casts.p1 = casts.p1.map((c) => (c.id === id ? { ...c, payload: payload as Character["payload"] } : c));
    return casts.p1.find((c) => c.id === id);
  });
  const first = render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  fireEvent.change(screen.getByLabelText("Age"), { target: { value: "52" } });
  // Another tab and back, inside the delay.
  first.unmount();
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  expect(screen.getByLabelText("Age")).toHaveProperty("value", "52");
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  expect(saves()).toEqual([["a", "52"]]);
});

const link: CharacterRelationship = {
  id: "r1",
  projectId: "p1",
  characterId1: "a",
  characterId2: "b",
  type: "FAMILY",
  description: null,
  dynamics: null,
  history: null,
  createdAt: "",
  updatedAt: "",
};

// Each failed write shows its own notice and leaves the screen (and what waits to be saved) as it was.
// A profile that failed to save is stored by the next Save Now (which also leaves the page's saver clean).
const storedOnRetry = async () => {
  core.answers.set("update_character", ({ id, payload }: Record<string, unknown>) => ({ ...character(id as string, ""), payload }));
  fireEvent.click(screen.getByRole("button", { name: "Save Now" }));
  await settle();
  expect(saves().at(-1)).toEqual(["a", "60"]);
};
test.each<[string, string, () => Promise<void>, string, () => Promise<void>]>([
  [
    "a delete",
    "delete_character",
    async () => {
      fireEvent.change(screen.getByLabelText("Age"), { target: { value: "60" } });
      fireEvent.click(screen.getByRole("button", { name: "Delete Character" }));
    },
    "Failed to delete character",
    async () => {
      expect(card("Ada")).toBeTruthy();
      // The edit typed before the delete was asked for is still saved.
      await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
      expect(saves()).toEqual([["a", "60"]]);
    },
  ],
  [
    "a group",
    "set_character_group",
    async () => {
      fireEvent.change(screen.getByLabelText("Group"), { target: { value: "Heroes" } });
      fireEvent.blur(screen.getByLabelText("Group"));
    },
    "Failed to update group",
    async () => expect(screen.getByLabelText("Group")).toHaveProperty("value", ""),
  ],
  [
    "a new character",
    "create_character",
    async () => {
      fireEvent.click(screen.getByRole("button", { name: "Add" }));
      fireEvent.change(screen.getByLabelText("Character Name"), { target: { value: "Cy" } });
      fireEvent.click(screen.getByRole("button", { name: "Create" }));
    },
    "Failed to create character",
    async () => expect(screen.getByLabelText("Character Name")).toHaveProperty("value", "Cy"),
  ],
  [
    "a Save Now",
    "update_character",
    async () => {
      fireEvent.change(screen.getByLabelText("Age"), { target: { value: "60" } });
      fireEvent.click(screen.getByRole("button", { name: "Save Now" }));
    },
    "Failed to save character",
    async () => {
      expect(screen.getByLabelText("Age")).toHaveProperty("value", "60");
      // The button is free again and the status does not claim a save.
      expect(screen.getByRole("button", { name: "Save Now" })).toHaveProperty("disabled", false);
      expect(screen.queryByText("Saving...")).toBeNull();
      await storedOnRetry();
    },
  ],
  [
    "an autosave",
    "update_character",
    async () => {
      fireEvent.change(screen.getByLabelText("Age"), { target: { value: "60" } });
      await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS + 10));
    },
    "Couldn't auto-save character",
    async () => {
      expect(screen.getByLabelText("Age")).toHaveProperty("value", "60");
      expect(screen.queryByText("Saving...")).toBeNull();
      await storedOnRetry();
    },
  ],
  [
    "a link's removal",
    "delete_relationship",
    async () => {
      fireEvent.click(screen.getByRole("button", { name: /^Relationships$/ }));
      fireEvent.click(screen.getByRole("button", { name: "Remove this link" }));
    },
    "Failed to remove relationship",
    async () => expect(screen.getAllByRole("button", { name: "Remove this link" })).toHaveLength(1),
  ],
])("%s the core refuses shows its notice and changes nothing", async (_name, command, act_, notice, after) => {
  core.answers.set("list_relationships", [link]);
  core.answers.set(command, new Failure("disk full"));
  vi.spyOn(window, "confirm").mockReturnValue(true);
  render(<CharactersTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: /^Ada/ }));
  await act_();
  await settle();
  expect(notices).toEqual([notice]);
  expect(core.calls.filter((c) => c.command === command)).toHaveLength(1);
  await after();
});

// Which failed reads the writer is told of: the cast is, the links and the book record only go to the log.
test.each([
  ["list_characters", ["Failed to load characters"]],
  ["list_relationships", []],
  ["get_project", []],
])("a failed %s read shows %j", async (command, shown) => {
  core.answers.set(command, new Failure("locked"));
  render(<CharactersTab projectId="p1" />);
  await settle();
  await settle();
  expect(notices).toEqual(shown);
  expect(console.error).toHaveBeenCalled();
});
