import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Chapter } from "../../../lib/binder-tree";
import { notify } from "../../../components/notifications";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";

let core: FakeCore;
const flushers = new Set<() => Promise<void> | void>();
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: (flusher: () => Promise<void>) => {
    flushers.add(flusher);
    return () => flushers.delete(flusher);
  },
  flushPendingSaves: async () => {
    await Promise.all([...flushers].map((f) => f()));
  },
}));
// The binder's rows, counted: typing must never draw them again.
let treeRenders = 0;
vi.mock("./binder-tree-view", () => ({
  BinderTreeView: ({ flat, actions }: { flat: Array<{ node: Chapter }>; actions: { selectChapter: (id: string) => void } }) => {
    treeRenders += 1;
    return (
      <ul>
        {flat.map((e) => (
          <li key={e.node.id}>
            <button type="button" onClick={() => actions.selectChapter(e.node.id)}>
              {e.node.title}
            </button>
          </li>
        ))}
      </ul>
    );
  },
}));
// The model, answering when the test says: each call waits for `answer`; `stream` hands over a
// streamed answer's text so far.
let answer: (text: string) => void = () => undefined;
let stream: (soFar: string) => void = () => undefined;
vi.mock("../../../ai", async (original) => {
  const ai = await original<typeof import("../../../ai")>();
  return {
    ...ai,
    runChatStream: (_messages: unknown, onUpdate: (soFar: string) => void) => {
      stream = onUpdate;
      return new Promise<string>((resolve) => (answer = resolve));
    },
    getModelProfile: async () => ai.buildModelProfile("llama3.1:8b", 8192, 8),
  };
});
const { DraftTab } = await import("./draft-tab");
const { DraftProvider, useDraft } = await import("./draft-provider");
const { flushPendingSaves } = await import("../../../core/transport");
const { changeBookAiWork } = await import("./book-ai-work");

function node(id: string, content: string | null = null): Chapter {
  return {
    id,
    projectId: "p",
    title: id,
    content,
    sceneRef: null,
    sortOrder: id.charCodeAt(0),
    nodeType: "CHAPTER",
    parentId: null,
    collapsed: false,
    outlineActId: null,
    outlineSceneId: null,
    createdAt: "",
    updatedAt: "",
  };
}

let stored: Record<string, string | null>;
beforeEach(() => {
  vi.useFakeTimers();
  treeRenders = 0;
  stored = { A: "alpha", B: null };
  core = fakeCore({
    get_project: projectRecord({ id: "p" }),
    // Another book "q" has no chapters.
    list_chapters: ({ projectId }: Record<string, unknown>) => (projectId === "p" ? Object.entries(stored).map(([id, content]) => node(id, content)) : []),
    get_chapter: ({ id }: Record<string, unknown>) => (String(id) in stored ? node(String(id), stored[String(id)]) : new Failure("Query returned no rows")),
    list_scene_notes: [],
    list_characters: [],
    get_settings: { typewriterMode: false },
    update_chapter: ({ id, input }: Record<string, unknown>) => {
      stored[id as string] = (input as { content: string }).content;
      return node(id as string, stored[id as string]);
    },
    update_project: projectRecord({ id: "p" }),
    create_chapter_snapshot: {},
    create_character: {},
    list_worldbuilding_items: [],
    list_consistency_items: [],
    get_story_compass: null,
    list_relationships: [],
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  // What an AI action left waits for the book beyond the tab: each test starts without it.
  changeBookAiWork("p", { workingNodeId: null, pendingProposal: null, placeholderQueue: null });
});

const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const saves = () => core.calls.filter((c) => c.command === "update_chapter").map((c) => [c.args.id, (c.args.input as { content: string }).content]);

async function mount() {
  const view = render(<DraftTab projectId="p" />);
  await settle();
  return view;
}
const open = async (id: string) => {
  fireEvent.click(screen.getByRole("button", { name: id }));
  await settle();
  return screen.getByLabelText(`Text of ${id}`) as HTMLTextAreaElement;
};

test("useDraft outside its provider names the fault", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => renderHook(() => useDraft())).toThrow("useDraft must be used within a DraftProvider");
});

test("typing never draws the binder again", async () => {
  await mount();
  const field = await open("A");
  const before = treeRenders;
  for (const text of ["alpha b", "alpha be", "alpha bet"]) fireEvent.change(field, { target: { value: text } });
  await settle();
  expect(treeRenders).toBe(before);
});

test("going A, B, A before the save answers shows A's newest text and saves it to A", async () => {
  await mount();
  fireEvent.change(await open("A"), { target: { value: "alpha and more" } });
  await open("B");
  const again = await open("A");
  expect(again.value).toBe("alpha and more");
  await act(async () => vi.advanceTimersByTimeAsync(1000));
  expect(saves()).toEqual([["A", "alpha and more"]]);
  expect(stored.B).toBeNull();
});

test("the frame's flush saves pending text before a quit", async () => {
  await mount();
  fireEvent.change(await open("A"), { target: { value: "typed just before quitting" } });
  await act(async () => flushPendingSaves());
  expect(saves()).toEqual([["A", "typed just before quitting"]]);
});

test("leaving the tab saves pending text", async () => {
  const view = await mount();
  fireEvent.change(await open("B"), { target: { value: "beta" } });
  view.unmount();
  await act(async () => vi.advanceTimersByTimeAsync(0));
  expect(stored.B).toBe("beta");
});

test("Ctrl+S in the editor saves at once", async () => {
  await mount();
  const field = await open("A");
  fireEvent.change(field, { target: { value: "saved by hand" } });
  fireEvent.keyDown(field, { key: "s", ctrlKey: true });
  await settle();
  expect(saves()).toEqual([["A", "saved by hand"]]);
});

describe("with an outline linked to the binder", () => {
  const linkedOutline = { acts: [{ id: "act_1", title: "Act One", chapters: [{ id: "scene_1", title: "A", summary: "The storm breaks" }] }] };
  let titles: Record<string, string>;
  beforeEach(() => {
    titles = { A: "A", B: "B" };
    const linked = (id: string) => ({ ...node(id, stored[id]), title: titles[id], outlineSceneId: id === "A" ? "scene_1" : null });
    core = fakeCore({
      get_project: projectRecord({ id: "p", outline: linkedOutline }),
      list_chapters: () => Object.keys(stored).map(linked),
      list_scene_notes: [],
      list_characters: [],
      get_settings: { typewriterMode: false },
      update_chapter: ({ id, input }: Record<string, unknown>) => {
        const change = input as { content?: string; title?: string };
        if (change.content !== undefined) stored[id as string] = change.content;
        if (change.title !== undefined) titles[id as string] = change.title;
        return linked(id as string);
      },
      update_project: ({ input }: Record<string, unknown>) => projectRecord({ id: "p", outline: (input as { outline: unknown }).outline }),
    });
  });

  test("the open chapter shows its outline scene, and typing still never draws the binder again", async () => {
    await mount();
    const field = await open("A");
    expect(screen.getByTestId("outline-strip").textContent).toContain("The storm breaks");
    const before = treeRenders;
    for (const text of ["alpha b", "alpha be", "alpha bet"]) fireEvent.change(field, { target: { value: text } });
    await settle();
    expect(treeRenders).toBe(before);
  });

  test("a rename in the binder carries the new title into the linked outline scene", async () => {
    let draft: ReturnType<typeof useDraft> | null = null;
    function Probe() {
      draft = useDraft();
      return null;
    }
    render(
      <DraftProvider projectId="p">
        <Probe />
      </DraftProvider>,
    );
    await settle();
    await act(async () => draft!.actions.handleRename("A", "Storm at sea"));
    await settle();
    const saved = core.calls.filter((c) => c.command === "update_project").map((c) => (c.args.input as { outline: typeof linkedOutline }).outline);
    expect(saved.at(-1)?.acts[0].chapters[0]).toEqual({ id: "scene_1", title: "Storm at sea", summary: "The storm breaks" });
  });
});

describe("focus mode", () => {
  const TEXT = "The lamp was lit. The sea was calm.";
  const enter = {
    "Ctrl+Shift+F": (field: HTMLTextAreaElement) => fireEvent.keyDown(field, { key: "F", ctrlKey: true, shiftKey: true }),
    // A click moves the focus to the button first, as a pointer does.
    'the "Focus" button': () => {
      const button = screen.getByRole("button", { name: "Focus" });
      button.focus();
      fireEvent.click(button);
    },
  };
  const leave = {
    Escape: (field: HTMLTextAreaElement) => fireEvent.keyDown(field, { key: "Escape" }),
    "Ctrl+Shift+F": (field: HTMLTextAreaElement) => fireEvent.keyDown(field, { key: "F", ctrlKey: true, shiftKey: true }),
    '"Exit Focus Mode"': () => {
      const button = screen.getByRole("button", { name: "Exit Focus Mode" });
      button.focus();
      fireEvent.click(button);
    },
  };
  const cases = Object.entries(enter).flatMap(([by, entering]) => Object.entries(leave).map(([to, leaving]) => [by, to, entering, leaving] as const));
  const place = (field: HTMLTextAreaElement) => [field.selectionStart, field.selectionEnd, field.selectionDirection];

  test.each(cases)("entered by %s and left by %s, the caret, selection and focus stay with the writer", async (_by, _to, entering, leaving) => {
    stored.A = TEXT;
    await mount();
    const main = await open("A");
    main.focus();
    main.setSelectionRange(4, 8, "backward");
    await act(async () => entering(main));
    const focusField = screen.getByLabelText("Focus text of A") as HTMLTextAreaElement;
    expect(document.activeElement).toBe(focusField);
    expect(place(focusField)).toEqual([4, 8, "backward"]);

    // Typed over the selection, as a key would: the caret after the new word, inside the text.
    fireEvent.change(focusField, { target: { value: "The bulb was lit. The sea was calm." } });
    focusField.setSelectionRange(8, 8);
    await act(async () => leaving(focusField));
    expect(screen.queryByLabelText("Focus text of A")).toBeNull();
    expect(document.activeElement).toBe(main);
    expect(main.value).toBe("The bulb was lit. The sea was calm.");
    expect(place(main).slice(0, 2)).toEqual([8, 8]);
  });
});

describe("a dialog that opens by itself while the writer types", () => {
  const tabIn = async (field: HTMLElement) => act(async () => fireEvent.keyDown(field, { key: "Tab" }));
  // Each starts on A, its cause arrives while the writer types in `typedIn`, and `turnTo` is the
  // writer turning to the dialog afterwards.
  const cases = [
    {
      name: "a milestone's congratulation",
      dialog: /First 1,000 Words!/,
      typedIn: "A",
      setUp: () => (stored.A = "word ".repeat(1200)),
      start: async () => undefined,
      arrive: async () => void (await vi.advanceTimersByTimeAsync(1000)),
      turnTo: async () => {
        const recorded = core.calls.filter((c) => c.command === "update_project").map((c) => (c.args.input as { milestones: string }).milestones);
        expect(recorded.map((m) => Object.keys(JSON.parse(m) as object))).toEqual([["first_1000_words"]]);
      },
    },
    {
      name: "an AI edit's review",
      dialog: /Review AI edit/,
      typedIn: "B",
      setUp: () => (stored.A = "The lamp was lit."),
      start: async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })),
      arrive: async () => answer("The lamp burned."),
      turnTo: async (field: HTMLElement) => {
        await tabIn(field);
        expect(document.activeElement).toBe(screen.getByRole("button", { name: "Report this response" }));
        fireEvent.click(screen.getByRole("button", { name: "Accept" }));
        await settle();
        expect(stored.A).toBe("The lamp burned.");
      },
    },
    {
      name: "naming a draft's walk-on characters",
      dialog: /Name the AI's new characters/,
      typedIn: "B",
      setUp: () => (stored.A = "The lamp was lit."),
      start: async () => fireEvent.click(screen.getByRole("button", { name: "Draft with AI" })),
      arrive: async () => answer("[NEW_CHARACTER:innkeeper] laughed."),
      turnTo: async (field: HTMLElement) => {
        await tabIn(field);
        const name = screen.getByRole("textbox", { name: "Name for the innkeeper" });
        expect(document.activeElement).toBe(name);
        fireEvent.change(name, { target: { value: "Bram" } });
        fireEvent.keyDown(name, { key: "Enter" });
        await settle();
        expect(stored.A).toBe("Bram laughed.");
      },
    },
  ];

  test.each(cases)("$name leaves the focus in the text field until the writer turns to it", async ({ dialog, typedIn, setUp, start, arrive, turnTo }) => {
    setUp();
    await mount();
    await open("A");
    await act(start);
    await settle();
    const field = await open(typedIn);
    field.focus();
    fireEvent.change(field, { target: { value: `${field.value} More.` } });
    await act(arrive);
    await settle();
    expect(screen.getByRole("dialog", { name: dialog })).toBeTruthy();
    expect(document.activeElement).toBe(field);
    // Escape typed for the text neither closes nor answers it.
    await act(async () => fireEvent.keyDown(field, { key: "Escape" }));
    expect(screen.getByRole("dialog", { name: dialog })).toBeTruthy();
    expect(document.activeElement).toBe(field);
    await turnTo(field);
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(stored[typedIn]).toMatch(/ More\.$/);
  });
});

describe("an AI answer that comes while the writer is away from the book's Draft tab", () => {
  type View = Awaited<ReturnType<typeof mount>>;
  const away = {
    "in another tab": {
      leave: async (view: View) => view.unmount(),
      back: async () => void (await mount()),
    },
    // The tab stays and shows the other book, as when a book is cloned from the workspace.
    "in another book": {
      leave: async (view: View) => {
        view.rerender(<DraftTab projectId="q" />);
        await settle();
      },
      back: async (view: View) => {
        view.rerender(<DraftTab projectId="p" />);
        await settle();
      },
    },
  };
  const review = {
    dialog: /Review AI edit/,
    start: "Polish",
    reply: "The lamp burned.",
    // The chapter under the proposal takes no typing until it is decided.
    turnTo: async (field: HTMLTextAreaElement) => {
      expect(field.readOnly).toBe(true);
      fireEvent.click(screen.getByRole("button", { name: "Accept" }));
      await settle();
      expect(stored.A).toBe("The lamp burned.");
      const snapshots = core.calls.filter((c) => c.command === "create_chapter_snapshot").map((c) => c.args.input);
      expect(snapshots).toEqual([{ chapterId: "A", content: "The lamp was lit.", label: "before polish" }]);
    },
  };
  const naming = {
    dialog: /Name the AI's new characters/,
    start: "Draft with AI",
    reply: "[NEW_CHARACTER:innkeeper] laughed.",
    turnTo: async () => {
      const name = screen.getByRole("textbox", { name: "Name for the innkeeper" });
      fireEvent.change(name, { target: { value: "Bram" } });
      fireEvent.keyDown(name, { key: "Enter" });
      await settle();
      expect(stored.A).toBe("Bram laughed.");
      expect(screen.getByText("1 of 1 resolved")).toBeTruthy();
    },
  };
  const cases = [
    { name: "an AI edit's review, the writer in another tab", ...review, ...away["in another tab"] },
    { name: "an AI edit's review, the writer in another book", ...review, ...away["in another book"] },
    { name: "naming a draft's walk-on characters, the writer in another tab", ...naming, ...away["in another tab"] },
  ];

  test.each(cases)("$name: it waits for the book's Draft tab", async ({ dialog, start, reply, turnTo, leave, back }) => {
    stored.A = "The lamp was lit.";
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: start })));
    await settle();
    await leave(view);
    await act(async () => answer(reply));
    await settle();
    expect(screen.queryByRole("dialog", { name: dialog })).toBeNull();
    await back(view);
    expect(screen.getByRole("dialog", { name: dialog })).toBeTruthy();
    await turnTo(await open("A"));
  });

  test("coming back while the action works, its chapter is locked and its review comes in place", async () => {
    stored.A = "The lamp was lit.";
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    view.unmount();
    await mount();
    const field = await open("A");
    expect(screen.getByText("AI writing...")).toBeTruthy();
    expect(field.readOnly).toBe(true);
    expect((await open("B")).readOnly).toBe(false);
    await act(async () => answer("The lamp burned."));
    await settle();
    expect(screen.getByRole("dialog", { name: /Review AI edit/ })).toBeTruthy();
    await review.turnTo(await open("A"));
  });

  test("a draft that streams on while the writer is away shows in the tab built again, which then types after it", async () => {
    stored.A = "The lamp was lit.";
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Draft with AI" })));
    await settle();
    view.unmount();
    await mount();
    const field = await open("A");
    await act(async () => stream("The lamp"));
    expect(field.value).toBe("The lamp");
    await act(async () => answer("The lamp burned low."));
    await settle();
    expect(field.value).toBe("The lamp burned low.");
    expect(field.readOnly).toBe(false);
    fireEvent.change(field, { target: { value: "The lamp burned low. Dawn." } });
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(stored.A).toBe("The lamp burned low. Dawn.");
  });

  test("walk-ons named before the writer left stay named when the naming shows again", async () => {
    stored.A = "The lamp was lit.";
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Draft with AI" })));
    await act(async () => answer("[NEW_CHARACTER:innkeeper] met [NEW_CHARACTER:ferryman]."));
    await settle();
    const name = screen.getByRole("textbox", { name: "Name for the innkeeper" });
    fireEvent.change(name, { target: { value: "Bram" } });
    fireEvent.keyDown(name, { key: "Enter" });
    await settle();
    view.unmount();
    await mount();
    expect(screen.getByText("1 of 2 resolved")).toBeTruthy();
    expect(screen.getByText("Created — “Bram” replaces every mention")).toBeTruthy();
    expect(screen.queryByRole("textbox", { name: "Name for the innkeeper" })).toBeNull();
    expect(screen.getByRole("textbox", { name: "Name for the ferryman" })).toBeTruthy();
  });
});

test("a congratulation that waits in focus mode stays when Escape leaves focus mode", async () => {
  stored.A = "word ".repeat(1200);
  await mount();
  const main = await open("A");
  main.focus();
  await act(async () => fireEvent.keyDown(main, { key: "F", ctrlKey: true, shiftKey: true }));
  const focusField = screen.getByLabelText("Focus text of A") as HTMLTextAreaElement;
  fireEvent.change(focusField, { target: { value: `${focusField.value} More.` } });
  await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
  await settle();
  expect(screen.getByRole("dialog", { name: /First 1,000 Words!/ })).toBeTruthy();
  await act(async () => fireEvent.keyDown(focusField, { key: "Escape" }));
  expect(screen.queryByLabelText("Focus text of A")).toBeNull();
  expect(document.activeElement).toBe(main);
  expect(screen.getByRole("dialog", { name: /First 1,000 Words!/ })).toBeTruthy();
});

describe("an AI result writes only over the text it was asked on", () => {
  type View = Awaited<ReturnType<typeof mount>>;
  const ASKED = "The keeper, aged 45, lit the lamp.";
  const FIXED = "The keeper, aged 30, lit the lamp.";
  const snapshots = () => core.calls.filter((c) => c.command === "create_chapter_snapshot").map((c) => c.args.input);
  const review = () => screen.queryByRole("dialog", { name: /Review AI edit/ });
  // How the chapter's stored text changes after the action was asked: while the writer is in
  // another tab (a consistency fix there), or behind a tab that stays shown.
  const meanwhile = {
    "while the writer is in another tab": async (view: View, change: () => void) => {
      view.unmount();
      change();
      return () => mount();
    },
    "behind the tab that stays shown": async (view: View, change: () => void) => {
      change();
      await open("B");
      return async () => view;
    },
  };
  const changes = {
    "fixed by the consistency check": { change: () => (stored.A = FIXED), says: "“A” has changed since this edit was asked for" },
    deleted: { change: () => delete stored.A, says: "The chapter this edit was asked for has been deleted" },
  };
  const cases = Object.entries(meanwhile).flatMap(([when, away]) => Object.entries(changes).map(([how, c]) => ({ name: `${how} ${when}`, away, ...c })));

  test.each(cases)("a review whose chapter was $name says so as it shows and applies nothing", async ({ away, change, says }) => {
    stored.A = ASKED;
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    const back = await away(view, change);
    await act(async () => answer("The keeper, aged 45, lit the old lamp."));
    await back();
    await settle();
    const dialog = review();
    expect(dialog?.querySelector("[role=alert]")?.textContent).toContain(says);
    const accept = screen.getByRole("button", { name: "Accept" }) as HTMLButtonElement;
    expect(accept.disabled).toBe(true);
    fireEvent.click(accept);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Reject" }));
    await settle();
    expect(review()).toBeNull();
    expect(stored.A).toBe(change === changes.deleted.change ? undefined : FIXED);
    expect(snapshots()).toEqual([]);
  });

  test("a change that comes after the review showed is caught at Accept: nothing is written and the review says why", async () => {
    stored.A = ASKED;
    await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    await act(async () => answer("The keeper, aged 45, lit the old lamp."));
    await settle();
    const error = vi.spyOn(notify, "error");
    stored.A = FIXED;
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await settle();
    expect(stored.A).toBe(FIXED);
    expect(snapshots()).toEqual([]);
    expect(error).toHaveBeenCalledWith(expect.stringContaining("“A” has changed since this edit was asked for"));
    expect(review()?.querySelector("[role=alert]")?.textContent).toContain("“A” has changed");
    expect((screen.getByRole("button", { name: "Accept" }) as HTMLButtonElement).disabled).toBe(true);
  });

  test("the snapshot before an accepted edit holds the chapter as stored then, typing still waiting included", async () => {
    await mount();
    const field = await open("A");
    // Typed just before Polish: not saved yet when the action starts.
    fireEvent.change(field, { target: { value: ASKED } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    await act(async () => answer("The keeper, aged 45, lit the old lamp."));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await settle();
    expect(snapshots()).toEqual([{ chapterId: "A", content: ASKED, label: "before polish" }]);
    expect(stored.A).toBe("The keeper, aged 45, lit the old lamp.");
  });

  test("a draft that streams on while its chapter is fixed elsewhere keeps the fix; the draft waits in the chapter's history", async () => {
    stored.A = ASKED;
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Draft with AI" })));
    await settle();
    await act(async () => stream("Night fell"));
    view.unmount();
    stored.A = FIXED;
    const warning = vi.spyOn(notify, "warning");
    await act(async () => answer("Night fell on the quay."));
    await settle();
    expect(stored.A).toBe(FIXED);
    expect(snapshots()).toEqual([
      { chapterId: "A", content: ASKED, label: "before draft" },
      { chapterId: "A", content: "Night fell on the quay.", label: "AI draft (not applied)" },
    ]);
    expect(warning).toHaveBeenCalledWith(expect.stringContaining("“A” changed while the AI was drafting"), expect.anything());
    await mount();
    const field = await open("A");
    expect(field.value).toBe(FIXED);
    expect(field.readOnly).toBe(false);
  });

  test.each(Object.entries(meanwhile))("naming a walk-on after the chapter was fixed %s puts the name into the fixed text", async (_when, away) => {
    stored.A = "The lamp was lit.";
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Draft with AI" })));
    await act(async () => answer("[NEW_CHARACTER:innkeeper], aged 45, laughed."));
    await settle();
    const back = await away(view, () => (stored.A = "[NEW_CHARACTER:innkeeper], aged 30, laughed."));
    await back();
    await settle();
    const name = screen.getByRole("textbox", { name: "Name for the innkeeper" });
    fireEvent.change(name, { target: { value: "Bram" } });
    fireEvent.keyDown(name, { key: "Enter" });
    await settle();
    expect(stored.A).toBe("Bram, aged 30, laughed.");
  });

  test("another AI action while a review waits starts nothing, says why, and leaves the waiting review as it was", async () => {
    stored.A = ASKED;
    stored.B = "The quay was empty.";
    await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    await act(async () => answer("The keeper, aged 45, lit the old lamp."));
    await settle();
    const info = vi.spyOn(notify, "info");
    const asked = answer;
    await open("B");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Shorten" })));
    await settle();
    expect(answer).toBe(asked); // the model was not asked again
    expect(info).toHaveBeenCalledWith("An AI edit of “A” is waiting for your review. Accept or reject it first.");
    expect(screen.getByRole("dialog", { name: /Review AI edit/ }).textContent).toContain("Polish");
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await settle();
    expect(stored).toMatchObject({ A: "The keeper, aged 45, lit the old lamp.", B: "The quay was empty." });
  });

  test("a review that waited shows only once the book's chapters are loaded", async () => {
    stored.A = ASKED;
    const view = await mount();
    await open("A");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Polish" })));
    view.unmount();
    await act(async () => answer("The keeper, aged 45, lit the old lamp."));
    let listed: () => void = () => undefined;
    const list = core.answers.get("list_chapters") as (args: Record<string, unknown>) => unknown;
    core.answers.set("list_chapters", (args: Record<string, unknown>) => new Promise((resolve) => (listed = () => resolve(list(args)))));
    await mount();
    expect(review()).toBeNull();
    await act(async () => listed());
    await settle();
    expect(review()).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    await settle();
    expect(stored.A).toBe("The keeper, aged 45, lit the old lamp.");
  });
});
