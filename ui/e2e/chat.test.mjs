// The Chat tab against the test host and the fake model server: the Writing Assistant's streamed
// reply and the stored history, in-character chat with its own prompt, clearing, a stopped server,
// a reply full of HTML and script links that must stay text, and right-to-left messages.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { directionOf, screenshot, usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

let model;
before(async () => {
  model = await startFakeModelServer();
});
after(() => model?.stop());

async function useModel(server) {
  await host.ok("update_settings", {
    updates: { defaultAiProvider: "ollama", ollamaUrl: server.url(""), ollamaModel: "llama3.1:8b" },
  });
}

async function newBook(title = "The Tide Door") {
  const book = await host.ok("create_project", { input: { title, idea: "A lighthouse keeper finds a door in the sea." } });
  const mara = await host.ok("create_character", {
    input: {
      projectId: book.id,
      payload: {
        coreInfo: { fullName: "Mara Vell", aliases: "The Keeper", age: "34", background: "Raised on the rocks." },
        narrative: { logline: "Keeps the light and a secret.", tags: [] },
        quickRef: { fears: "Deep water" },
      },
    },
  });
  await host.ok("create_chapter", { input: { projectId: book.id, title: "Arrival", content: "Mara climbed the stairs." } });
  return { book, mara };
}

async function openChat(id, options = {}) {
  const app = await open(options);
  await app.page.goto(`${host.url}project/${id}?tab=chat`);
  assert.equal(await waitForStart(app.page), "frame");
  await app.page.getByTestId("chat-tab").waitFor();
  return app;
}

const chatRequests = async (server) =>
  (await server.requests()).filter((r) => r.method === "POST" && r.path === "/api/chat").map((r) => JSON.parse(r.body));

async function settledScreenshot(page, name) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
  await screenshot(page, name);
}

test("the Writing Assistant's reply streams in and the history is there after a reload", async () => {
  await useModel(model);
  await model.reset();
  const reply = "The keeper is **Mara Vell**. She climbs the stairs each night and never looks at the water below.";
  await model.script({ path: "/api/chat", reply, chunkDelayMs: 150 });
  const { book } = await newBook();
  const { page, problems } = await openChat(book.id);
  await page.getByText("Start a conversation", { exact: true }).waitFor();

  const input = page.getByRole("textbox", { name: "Message" });
  await input.fill("Who keeps the lighthouse?");
  await input.press("Enter");
  // The reply grows on screen before it is stored.
  const pending = page.getByTestId("chat-pending");
  await pending.getByText("The keeper is", { exact: false }).waitFor();
  assert.ok(!(await pending.textContent()).includes("below."), "shown while it grows");
  await screenshot(page, "chat-streaming-light");
  await pending.waitFor({ state: "detached" });
  await page.getByTestId("chat-message").nth(1).getByText("Mara Vell").waitFor();
  assert.equal(await input.inputValue(), "");

  const [sent] = await chatRequests(model);
  assert.equal(sent.stream, true);
  assert.deepEqual(sent.options, { temperature: 0.4, num_predict: 2867, num_ctx: 8192 });
  assert.deepEqual(sent.messages.map((m) => m.role), ["system", "user"]);
  assert.match(sent.messages[0].content, /^You are an AI writing assistant for Tallowind, helping the author with their story: "The Tide Door"\./);
  assert.match(sent.messages[0].content, /\nCHARACTERS \(the complete cast you know about\):\n- Mara Vell — Keeps the light and a secret\./);
  assert.match(sent.messages[0].content, /\nRECENT WRITING \(latest content for continuity\):\n- Chapter: Arrival — \.\.\.Mara climbed the stairs\./);
  assert.equal(sent.messages[1].content, "Who keeps the lighthouse?");

  await page.reload();
  await page.getByTestId("chat-tab").waitFor();
  await page.getByTestId("chat-message").nth(1).waitFor();
  assert.deepEqual(
    await page.getByTestId("chat-message").evaluateAll((items) => items.map((item) => item.dataset.role)),
    ["user", "assistant"],
  );
  const stored = await host.ok("list_chat_messages", { projectId: book.id });
  assert.deepEqual(stored.map((m) => [m.role, m.content]), [["user", "Who keeps the lighthouse?"], ["assistant", reply]]);
  assert.deepEqual(problems, []);
});

test("in character: the character's prompt reaches the server and the choice is kept", async () => {
  await useModel(model);
  await model.reset();
  await model.script({ path: "/api/chat", reply: "I keep the light. That is all you need to know." });
  const { book, mara } = await newBook("Keeper");
  const { page, problems } = await openChat(book.id);
  await page.getByLabel("Chat with").selectOption({ label: "Mara Vell" });
  await page.getByRole("heading", { name: "Chatting with Mara Vell" }).waitFor();
  assert.equal(await page.getByRole("textbox", { name: "Message" }).getAttribute("placeholder"), "Say something to Mara Vell...");
  await page.getByRole("textbox", { name: "Message" }).fill("What are you hiding?");
  await page.getByRole("button", { name: "Send message" }).click();
  await page.getByTestId("chat-message").nth(1).getByText("Mara Vell: I keep the light.", { exact: false }).waitFor();

  const [sent] = await chatRequests(model);
  const system = sent.messages[0].content;
  assert.match(system, /^You are Mara Vell, a character in the story "Keeper"\./);
  assert.match(system, /\nYOUR IDENTITY — Mara Vell:\n- Also known as: The Keeper\n- Age: 34\n- Background: Raised on the rocks\.\n- Role in story: Keeps the light and a secret\.\n- Fears: Deep water\n/);
  assert.match(system, /\nINSTRUCTIONS:\n- Speak as Mara Vell\. Use first person\./);
  // No temperature of the tab's own: the profile's applies.
  assert.equal(sent.options.temperature, 0.8);
  assert.equal((await host.ok("get_project", { id: book.id })).selectedCharacterId, mara.id);
  await settledScreenshot(page, "chat-character-light");

  // The choice survives a reload; after the character is deleted the tab falls back quietly.
  await page.reload();
  await page.getByRole("heading", { name: "Chatting with Mara Vell" }).waitFor();
  await host.ok("delete_character", { id: mara.id });
  await page.reload();
  await page.getByRole("heading", { name: "AI Writing Assistant" }).waitFor();
  assert.deepEqual(problems, []);
});

test("Undo and Redo in the message box after sending bring back nothing that was sent", async () => {
  await useModel(model);
  await model.reset();
  await model.script({ path: "/api/chat", reply: "Mara keeps the light." });
  const { book } = await newBook("Undo Chat");
  const { page, problems } = await openChat(book.id);
  const input = page.getByRole("textbox", { name: "Message" });
  await input.click();
  await page.keyboard.type("Who is Mara?");
  await page.keyboard.press("Enter");
  await page.getByTestId("chat-message").nth(1).getByText("Mara keeps the light.").waitFor();
  assert.equal(await input.inputValue(), "");
  await input.click();
  await page.keyboard.type("Hello there");
  const steps = [
    ["Control+z", "Hello"],
    ["Control+Shift+z", "Hello there"],
    ["Control+z", "Hello"],
    ["Control+y", "Hello there"],
    ["Control+y", "Hello there"],
    ["Control+z", "Hello"],
    ["Control+z", ""],
    ["Control+z", ""],
    ["Control+Shift+z", "Hello"],
  ];
  for (const [key, value] of steps) {
    await page.keyboard.press(key);
    assert.equal(await input.inputValue(), value, key);
  }
  assert.deepEqual(problems, []);
});

test("Clear empties the history", async () => {
  const { book } = await newBook("Cleared");
  await host.ok("create_chat_message", { input: { projectId: book.id, role: "user", content: "Hello" } });
  await host.ok("create_chat_message", { input: { projectId: book.id, role: "assistant", content: "Hi there." } });
  const { page, problems } = await openChat(book.id);
  await page.getByTestId("chat-message").nth(1).waitFor();
  await page.getByRole("button", { name: "Clear" }).click();
  await page.getByText("Start a conversation", { exact: true }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Clear" }).count(), 0);
  assert.deepEqual(await host.ok("list_chat_messages", { projectId: book.id }), []);
  assert.deepEqual(problems, []);
});

test("a stopped model server disables the input with the status line", async () => {
  const stopped = await startFakeModelServer();
  await useModel(stopped);
  await stopped.stop();
  const { book } = await newBook("Offline");
  const { page, problems } = await openChat(book.id);
  await page.getByText("AI provider is not running. Start Ollama or LM Studio to use the AI assistant.").waitFor();
  const input = page.getByRole("textbox", { name: "Message" });
  assert.equal(await input.isDisabled(), true);
  assert.equal(await input.getAttribute("placeholder"), "AI provider is not running...");
  assert.equal(await page.getByRole("button", { name: "Send message" }).isDisabled(), true);
  await settledScreenshot(page, "chat-offline-light");
  assert.deepEqual(problems, []);
});

test("a server that stops before the reply: the question stays stored and the notice says why", async (t) => {
  // The server shuts down when the question reaches it, before it answers. Stopped any earlier, the
  // page's status checks (at the tab's start and every 15 seconds) would find it gone and lock the
  // field before the question is typed.
  const leaving = await startFakeModelServer();
  t.after(() => leaving.stop());
  await leaving.script({ path: "/api/chat", fault: "exit-before-head" });
  await useModel(leaving);
  const { book } = await newBook("Stopped");
  const { page, problems } = await openChat(book.id);
  await page.getByRole("img", { name: "Ollama: Connected" }).waitFor();
  const input = page.getByRole("textbox", { name: "Message" });
  await input.fill("Are you there?");
  await input.press("Enter");
  await page.getByText("Failed to get a response. AI provider is not running — start Ollama or LM Studio and try again").waitFor();
  // The question reached the server: only the chat request stops it.
  await assert.rejects(leaving.requests(), (error) => error.cause?.code === "ECONNREFUSED");
  await page.getByTestId("chat-message").first().getByText("Are you there?").waitFor();
  assert.equal(await page.getByTestId("chat-message").count(), 1);
  assert.equal(await input.inputValue(), "");
  const stored = await host.ok("list_chat_messages", { projectId: book.id });
  assert.deepEqual(stored.map((m) => [m.role, m.content]), [["user", "Are you there?"]]);
  // The page logs the failure with its context; nothing else went wrong.
  assert.deepEqual(problems.filter((p) => !p.startsWith("Chat error:")), []);
});

test("a reply holding HTML and script links renders as text; a web link opens outside", async () => {
  await useModel(model);
  await model.reset();
  const hostile = [
    "Here is **bold** and <b>raw bold</b> <img src=x onerror=\"document.title='pwned'\">",
    "",
    "<script>document.title='pwned'</script>",
    "",
    "[Click me](javascript:document.title='pwned') and [the guide](https://example.com/chat-guide).",
  ].join("\n");
  await model.script({ path: "/api/chat", reply: hostile });
  const { book } = await newBook("Hostile");
  const { page, problems } = await openChat(book.id);
  await page.getByRole("textbox", { name: "Message" }).fill("Show me some HTML");
  await page.getByRole("textbox", { name: "Message" }).press("Enter");
  const bubble = page.getByTestId("chat-message").nth(1);
  await bubble.getByText("<script>document.title='pwned'</script>").waitFor();
  await bubble.getByText("<b>raw bold</b>", { exact: false }).waitFor();
  assert.equal(await bubble.locator("img, script, b, iframe").count(), 0);
  assert.deepEqual(await bubble.locator("a").evaluateAll((links) => links.map((a) => a.getAttribute("href"))), [
    "https://example.com/chat-guide",
  ]);
  await bubble.getByText("Click me").click();
  await bubble.getByRole("link", { name: "the guide" }).click();
  let opened = [];
  for (let i = 0; i < 50 && !(opened = await host.log("opened")).includes("https://example.com/chat-guide"); i++) {
    await page.waitForTimeout(50);
  }
  assert.ok(opened.includes("https://example.com/chat-guide"));
  assert.ok(!opened.some((url) => url.startsWith("javascript:")));
  assert.notEqual(await page.title(), "pwned");
  assert.equal(new URL(page.url()).pathname, `/project/${book.id}`);
  assert.deepEqual(problems, []);
});

test("screenshots of a conversation in light and dark", async () => {
  await useModel(model);
  const { book } = await newBook("Pictured");
  const messages = [
    ["user", "Give me three ways Mara could learn about the door.\nKeep them short."],
    [
      "assistant",
      "Here are three:\n\n1. **A storm** washes up a key.\n2. Her brother's *letter* mentions it.\n3. The logbook has a page torn out.\n\n> The sea keeps what it takes.\n\n| Idea | Act |\n|---|---|\n| Storm | 1 |\n| Letter | 2 |\n\nUse `logbook` as a motif.",
    ],
    ["user", "I like the logbook."],
  ];
  for (const [role, content] of messages) await host.ok("create_chat_message", { input: { projectId: book.id, role, content } });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openChat(book.id, { colorScheme });
    await page.getByTestId("chat-message").nth(2).waitFor();
    await page.getByTestId("chat-table").waitFor();
    await settledScreenshot(page, `chat-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});

test("Report this response opens a mail draft with the place and the reply", async () => {
  const { book } = await newBook("Reported");
  await host.ok("create_chat_message", { input: { projectId: book.id, role: "user", content: "Hi" } });
  await host.ok("create_chat_message", { input: { projectId: book.id, role: "assistant", content: "A reply worth reporting." } });
  const { page, problems } = await openChat(book.id);
  const reply = page.getByTestId("chat-message").nth(1);
  await reply.hover();
  await reply.getByRole("button", { name: "Report this response" }).click();
  let opened = [];
  for (let i = 0; i < 50 && !(opened = await host.log("opened")).some((url) => url.includes("reporting")); i++) {
    await page.waitForTimeout(50);
  }
  const mail = opened.find((url) => url.includes("reporting"));
  assert.ok(mail?.startsWith("mailto:"), String(mail));
  const body = new URL(mail).searchParams.get("body") ?? "";
  assert.match(body, /Where: Writing Assistant chat/);
  assert.match(body, /A reply worth reporting\./);
  assert.deepEqual(problems, []);
});

test("an Arabic question and a Hebrew reply read right to left, each block in its own direction", async () => {
  const { book } = await newBook("Directions");
  await host.ok("create_chat_message", { input: { projectId: book.id, role: "user", content: "من يحرس المنارة؟" } });
  await host.ok("create_chat_message", {
    input: { projectId: book.id, role: "assistant", content: "מרה שומרת על האור.\n\n- היא עולה במדרגות\n\nThe keeper is Mara." },
  });
  for (const colorScheme of ["light", "dark"]) {
    const { page, problems } = await openChat(book.id, { colorScheme });
    await page.setViewportSize({ width: 900, height: 600 });
    const [question, reply] = [page.getByTestId("chat-message").nth(0), page.getByTestId("chat-message").nth(1)];
    await reply.waitFor();
    for (const [text, where, direction] of [
      ["من يحرس المنارة؟", question, "rtl"],
      ["מרה שומרת על האור.", reply, "rtl"],
      ["היא עולה במדרגות", reply, "rtl"],
      ["The keeper is Mara.", reply, "ltr"],
    ]) {
      assert.equal(await directionOf(where.getByText(text, { exact: true })), direction, text);
    }
    await page.getByRole("textbox", { name: "Message" }).fill("ومن بنى الباب؟");
    assert.equal(await directionOf(page.getByRole("textbox", { name: "Message" })), "rtl");
    await settledScreenshot(page, `chat-rtl-${colorScheme}`);
    assert.deepEqual(problems, []);
  }
});
