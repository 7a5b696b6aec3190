import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ChatMessage as RequestMessage } from "../../../ai";
import type { ChatMessage } from "../../../core/records/chat-messages";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";
import { projectRecord } from "../../../test/project-fixtures";
import { requestHistory, storedReply } from "./chat-history";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
vi.mock("../../../components/notifications", () => ({ notify: { error: vi.fn(), message: vi.fn(), success: vi.fn() } }));

// The model side: a scripted stream, a fixed profile and a provider status the test sets.
const model = {
  status: "connected" as "checking" | "connected" | "disconnected",
  requests: [] as Array<{ messages: RequestMessage[]; options: unknown }>,
  reply: async (_messages: RequestMessage[], onUpdate: (text: string) => void): Promise<string> => {
    onUpdate("Hel");
    onUpdate("Hello there");
    return "Hello there";
  },
};
vi.mock("../../../ai", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../../ai")>()),
  getModelProfile: async () => ({ chatContextBudget: 4000, chatHistoryDepth: 6 }),
  useProviderStatus: () => ({ status: model.status, models: [] }),
  runChatStream: async (messages: RequestMessage[], onUpdate: (text: string) => void, options: unknown) => {
    model.requests.push({ messages, options });
    return model.reply(messages, onUpdate);
  },
}));
const { notify } = await import("../../../components/notifications");
const { ChatTab } = await import("./chat-tab");

const message = (n: number, role: string, content: string): ChatMessage => ({
  id: `m${n}`,
  projectId: "p1",
  role,
  content,
  modelUsed: null,
  createdAt: `2026-01-01T00:00:${String(n).padStart(2, "0")}.000Z`,
});

const mara = { id: "mara", projectId: "p1", payload: { name: "Mara" }, seriesId: null, sortOrder: 0, groupName: null, createdAt: "", updatedAt: "" };

let stored: ChatMessage[];
function scriptCore(options: { selected?: string | null; characters?: unknown[] } = {}) {
  stored = [];
  core = fakeCore({
    list_chat_messages: () => [...stored],
    create_chat_message: ({ input }: Record<string, unknown>) => {
      const { role, content } = input as { role: string; content: string };
      const record = message(stored.length + 1, role, content);
      stored.push(record);
      return record;
    },
    clear_chat_messages: () => {
      stored = [];
      return null;
    },
    list_characters: options.characters ?? [],
    get_project: projectRecord({ id: "p1", title: "The Tide Door", selectedCharacterId: options.selected ?? null }),
    update_project: ({ input }: Record<string, unknown>) => projectRecord({ id: "p1", ...(input as object) }),
    list_worldbuilding_items: [],
    list_consistency_items: [],
    list_chapters: [],
    list_relationships: new Failure("no such table"),
    get_story_compass: null,
    "frame/opener_open_url": null,
  });
}

beforeEach(() => {
  model.status = "connected";
  model.requests = [];
  vi.mocked(notify.error).mockClear();
  scriptCore();
});
afterEach(cleanup);

async function openTab() {
  render(<ChatTab projectId="p1" />);
  await waitFor(() => expect(core.calls.some((c) => c.command === "get_project")).toBe(true));
  await act(() => Promise.resolve());
  return screen.getByLabelText("Message") as HTMLTextAreaElement;
}

async function ask(text: string) {
  const input = screen.getByLabelText("Message");
  fireEvent.change(input, { target: { value: text } });
  fireEvent.keyDown(input, { key: "Enter" });
  await waitFor(() => expect((screen.getByLabelText("Message") as HTMLTextAreaElement).disabled).toBe(false));
}

describe("sending", () => {
  test("the first question goes alone after the assistant's prompt; the reply is stored and shown", async () => {
    const input = await openTab();
    await ask("  Who keeps the lighthouse?  ");
    expect(model.requests).toHaveLength(1);
    const [{ messages, options }] = model.requests;
    expect(messages.map((m) => m.role)).toEqual(["system", "user"]);
    expect(messages[0].content).toMatch(/^You are an AI writing assistant for Tallowind, helping the author with their story: "The Tide Door"\./);
    expect(messages[1].content).toBe("Who keeps the lighthouse?");
    expect(options).toEqual({ temperature: 0.4 });
    expect(stored.map((m) => [m.role, m.content])).toEqual([
      ["user", "Who keeps the lighthouse?"],
      ["assistant", "Hello there"],
    ]);
    expect(input.value).toBe("");
    expect(screen.getAllByTestId("chat-message")).toHaveLength(2);
    expect(screen.getByTestId("chat-announcement").textContent).toBe("Writing Assistant replied: Hello there");
    // A failed relationship list counts as none.
    expect(notify.error).not.toHaveBeenCalled();
  });

  test("the history holds the profile's depth of stored messages before the question", async () => {
    scriptCore();
    stored = Array.from({ length: 20 }, (_, i) => message(i + 1, i % 2 ? "assistant" : "user", `line ${i + 1}`));
    await openTab();
    await ask("And then?");
    const sent = model.requests[0].messages;
    expect(sent.map((m) => m.content).slice(1)).toEqual(["line 15", "line 16", "line 17", "line 18", "line 19", "line 20", "And then?"]);
  });

  test("a question that cannot be stored stays in the input and reaches no model", async () => {
    core.answers.set("create_chat_message", new Failure("database is locked"));
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const input = await openTab();
    await ask("Keep me");
    expect(errors).toHaveBeenCalledWith("Failed to save user message:", "database is locked");
    errors.mockRestore();
    expect(input.value).toBe("Keep me");
    expect(model.requests).toHaveLength(0);
    expect(notify.error).toHaveBeenCalledWith("Failed to send message");
  });

  test("a failed reply keeps the stored question and says why", async () => {
    model.reply = async () => {
      throw new Error("AI provider is not running — start Ollama or LM Studio and try again");
    };
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const input = await openTab();
    await ask("Hello?");
    expect(errors).toHaveBeenCalledWith("Chat error:", expect.any(Error));
    errors.mockRestore();
    expect(stored.map((m) => m.role)).toEqual(["user"]);
    expect(input.value).toBe("");
    expect(notify.error).toHaveBeenCalledWith(
      "Failed to get a response. AI provider is not running — start Ollama or LM Studio and try again",
    );
    model.reply = async (_m, onUpdate) => {
      onUpdate("Hello there");
      return "Hello there";
    };
  });

  test("a failure without a message asks to check the provider", async () => {
    model.reply = async () => {
      throw new Error("");
    };
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await openTab();
    await ask("Hello?");
    errors.mockRestore();
    expect(notify.error).toHaveBeenCalledWith("Failed to get a response. Make sure your AI provider is running.");
    model.reply = async (_m, onUpdate) => {
      onUpdate("Hello there");
      return "Hello there";
    };
  });
});

describe("partners", () => {
  test("in character: the character's prompt, no temperature, the reply stored under the name", async () => {
    scriptCore({ selected: "mara", characters: [mara] });
    await openTab();
    await screen.findByText("Chatting with Mara");
    await ask("Where were you?");
    const [{ messages, options }] = model.requests;
    expect(messages[0].content).toMatch(/^You are Mara, a character in the story "The Tide Door"\./);
    expect(options).toEqual({});
    expect(stored.at(-1)?.content).toBe("Mara: Hello there");
    expect(screen.getByTestId("chat-announcement").textContent).toBe("Mara: Hello there");
  });

  test("a stored choice naming a character the book no longer lists reads as the Writing Assistant", async () => {
    const errors = vi.spyOn(console, "error");
    scriptCore({ selected: "gone", characters: [mara] });
    await openTab();
    expect(screen.getByText("AI Writing Assistant")).toBeTruthy();
    expect((screen.getByLabelText("Chat with") as HTMLSelectElement).value).toBe("__assistant__");
    await ask("Hi");
    expect(model.requests[0].messages[0].content).toMatch(/^You are an AI writing assistant/);
    expect(model.requests[0].options).toEqual({ temperature: 0.4 });
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  test("choosing a partner stores the choice; the Writing Assistant clears it", async () => {
    scriptCore({ characters: [mara] });
    await openTab();
    const select = screen.getByLabelText("Chat with");
    fireEvent.change(select, { target: { value: "mara" } });
    expect(screen.getByText("Chatting with Mara")).toBeTruthy();
    expect((screen.getByLabelText("Message") as HTMLTextAreaElement).placeholder).toBe("Say something to Mara...");
    fireEvent.change(select, { target: { value: "__assistant__" } });
    const saves = core.calls.filter((c) => c.command === "update_project").map((c) => c.args);
    expect(saves).toEqual([
      { id: "p1", input: { selectedCharacterId: "mara" } },
      { id: "p1", input: { selectedCharacterId: "" } },
    ]);
  });

  test("a partner chosen before the stored choice is read stays chosen", async () => {
    scriptCore({ characters: [mara] });
    let answer: (project: unknown) => void = () => {};
    core.answers.set("get_project", () => new Promise((resolve) => (answer = resolve)));
    await openTab();
    fireEvent.change(await screen.findByLabelText("Chat with"), { target: { value: "mara" } });
    expect(screen.getByText("Chatting with Mara")).toBeTruthy();
    await act(async () => answer(projectRecord({ id: "p1", title: "The Tide Door", selectedCharacterId: null })));
    expect(screen.getByText("Chatting with Mara")).toBeTruthy();
    core.answers.set("get_project", projectRecord({ id: "p1", title: "The Tide Door", selectedCharacterId: "mara" }));
    await ask("Where were you?");
    expect(stored.at(-1)?.content).toBe("Mara: Hello there");
  });
});

test("a disconnected provider disables the input and says so; checking does not", async () => {
  model.status = "checking";
  const input = await openTab();
  expect(input.disabled).toBe(false);
  cleanup();
  model.status = "disconnected";
  const blocked = await openTab();
  expect(blocked.disabled).toBe(true);
  expect(blocked.placeholder).toBe("AI provider is not running...");
  expect(screen.getByText("AI provider is not running. Start Ollama or LM Studio to use the AI assistant.")).toBeTruthy();
  expect((screen.getByRole("button", { name: "Send message" }) as HTMLButtonElement).disabled).toBe(true);
});

test("clearing empties the conversation", async () => {
  scriptCore();
  stored = [message(1, "user", "Hi"), message(2, "assistant", "Hello")];
  await openTab();
  fireEvent.click(await screen.findByRole("button", { name: "Clear" }));
  await screen.findByText("Start a conversation");
  expect(stored).toEqual([]);
});

describe("replies as Markdown", () => {
  test("HTML stays text and only http, https and mailto links are links", async () => {
    scriptCore();
    stored = [
      message(
        1,
        "assistant",
        '<img src=x onerror="alert(1)"> **bold** <b>raw</b>\n\n<script>alert(2)</script>\n\n[bad](javascript:alert(3)) [data](data:text/html,x) [good](https://example.com/a) [mail](mailto:a@b.c)',
      ),
    ];
    await openTab();
    const bubble = screen.getByTestId("chat-message");
    expect(bubble.querySelector("img, script, b")).toBeNull();
    expect(bubble.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(bubble.textContent).toContain("<b>raw</b>");
    expect(bubble.textContent).toContain("<script>alert(2)</script>");
    expect(bubble.querySelector("strong")?.textContent).toBe("bold");
    const links = [...bubble.querySelectorAll("a")].map((a) => [a.textContent, a.getAttribute("href")]);
    expect(links).toEqual([
      ["good", "https://example.com/a"],
      ["mail", "mailto:a@b.c"],
    ]);
    fireEvent.click(screen.getByText("good"));
    await waitFor(() =>
      expect(core.calls.filter((c) => c.command === "frame/opener_open_url").map((c) => c.args)).toEqual([{ url: "https://example.com/a" }]),
    );
  });
});

describe("history and stored replies", () => {
  const held = [
    { role: "assistant", content: "Jon: Get off my boat." },
    { role: "assistant", content: "Mara: I won't." },
    { role: "assistant", content: "Note: the tide turns at six." },
    { role: "assistant", content: "plain reply: lower case" },
    { role: "user", content: "Jon: a line the writer typed" },
  ];
  test.each([
    ["as Mara: other speakers become input", "Mara", ["user", "assistant", "user", "assistant", "user", "user"]],
    ["as the assistant: roles kept", null, ["assistant", "assistant", "assistant", "assistant", "user", "user"]],
  ])("%s", (_name, character, roles) => {
    expect(requestHistory(held, 10, "Q", character).map((m) => m.role)).toEqual(roles);
  });

  test("a label over 41 characters is no speaker label", () => {
    const long = `${"A".repeat(42)}: x`;
    expect(requestHistory([{ role: "assistant", content: long }], 5, "Q", "Mara")[0].role).toBe("assistant");
  });

  test.each([
    ["assistant, empty", "  ", null, "Sorry, I couldn't generate a response."],
    ["assistant", "Fine.", null, "Fine."],
    ["character, empty", "", "Mara", "Mara: ..."],
    ["character", "Fine.", "Mara", "Mara: Fine."],
  ])("stored reply: %s", (_name, reply, character, expected) => {
    expect(storedReply(reply, character)).toBe(expected);
  });

  test("a depth of 0 sends the question alone", () => {
    expect(requestHistory(held, 0, "Q", null)).toEqual([{ role: "user", content: "Q" }]);
  });
});
