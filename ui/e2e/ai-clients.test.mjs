// The AI clients against the fake model server through the real core: a streamed chat cut into
// small network pieces (inside lines and inside characters) arrives whole for both wire formats,
// and the sidebar's status follows the server as it stops.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { bundle } from "./fixture.mjs";
import { usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

const reply = "Ünïcødé tëxt ✓ 漢字の物語 🌙 flows\non, ünbroken. ".repeat(3);
// Byte offsets every 37 bytes: many cuts fall inside a line and inside a character.
const cuts = Array.from({ length: 400 }, (_, i) => (i + 1) * 37);

test("a streamed chat arrives whole through the core for both wire formats", async () => {
  const model = await startFakeModelServer();
  const cases = [
    {
      provider: "ollama",
      modelName: "llama3.1:8b",
      path: "/api/chat",
      sent: { stream: true, options: { temperature: 0.8, num_predict: 2867, num_ctx: 8192 } },
    },
    {
      provider: "lmstudio",
      modelName: "qwen2.5-7b-instruct",
      path: "/v1/chat/completions",
      sent: { stream: true, temperature: 0.8, max_tokens: 2867 },
    },
  ];
  for (const { provider, modelName, path, sent } of cases) {
    // The stored address ends in a slash; the chat request must still go to the one path.
    await host.call("update_settings", {
      updates: { defaultAiProvider: provider, ollamaUrl: model.url("/"), ollamaModel: modelName },
    });
    await model.reset();
    await model.script({ path, reply, splitAt: cuts, chunkDelayMs: 5 });
    const { context, page, problems } = await open();
    assert.equal(await waitForStart(page), "frame");
    // Served as if from the host itself, so the page's script policy lets it run.
    const script = await bundle("ai-clients");
    await page.route("**/__e2e/ai-clients.js", (route) => route.fulfill({ contentType: "text/javascript", body: script }));
    await page.addScriptTag({ url: `${host.url}__e2e/ai-clients.js` });
    const { text, updates } = await page.evaluate(() =>
      window.__ai.runChatStream([{ role: "user", content: "Tell me a story." }]),
    );
    assert.equal(text, reply, provider);
    assert.ok(updates.length > 3, `${provider}: ${updates.length} updates`);
    assert.equal(updates.at(-1), reply);
    updates.forEach((u, i) => i === 0 || assert.ok(u.startsWith(updates[i - 1]), `${provider}: update ${i} grows`));

    const chat = (await model.requests()).filter((r) => r.method === "POST" && r.path === path);
    assert.equal(chat.length, 1, provider);
    assert.deepEqual(JSON.parse(chat[0].body), {
      model: modelName,
      messages: [{ role: "user", content: "Tell me a story." }],
      ...sent,
    });
    assert.deepEqual(problems, []);
    await context.close();
  }
  await model.stop();
});

test("the sidebar reads Connected, then Disconnected once the server stops", async () => {
  const model = await startFakeModelServer();
  await host.call("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: model.url("") } });
  const { context, page } = await open();
  // The poll runs every 15 seconds; the page's clock is moved on instead of waiting.
  await page.clock.install();
  await page.reload();
  assert.equal(await waitForStart(page), "frame");
  await page.getByRole("img", { name: "Ollama: Connected" }).waitFor();
  await model.stop();
  await page.clock.runFor(15_000);
  await page.getByRole("img", { name: "Ollama: Disconnected" }).waitFor();
  await context.close();
});
