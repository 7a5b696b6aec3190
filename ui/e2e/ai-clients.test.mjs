// The AI clients against the fake model server through the real core: a streamed chat cut into
// small network pieces (inside lines and inside characters) arrives whole for both wire formats,
// the sidebar's status follows the server as it stops, and each way a request fails reaches a
// feature as its own text (a slow model is never called missing).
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

test("a refused request, a time-out before or during the answer and an error body each give their own text", async () => {
  const model = await startFakeModelServer();
  const gone = await startFakeModelServer();
  const refusedUrl = gone.url("");
  await gone.stop();
  const timedOut = "The model took longer than the 1-second time-out. Raise Response Timeout in Settings.";
  const notRunning = "AI provider is not running — start Ollama or LM Studio and try again";
  const cases = [
    { name: "refused", url: refusedUrl, step: null, oneShot: notRunning, stream: notRunning },
    { name: "time-out before the head", url: model.url(""), step: { path: "/api/chat", fault: "stall-before-head" }, oneShot: timedOut, stream: timedOut },
    {
      name: "time-out during the body",
      url: model.url(""),
      step: { path: "/api/chat", fault: "stall-after-head", segments: ['{"message":{"content":"Par', 't"}}'] },
      oneShot: timedOut,
      stream: timedOut,
    },
    { name: "error body with status 200", url: model.url(""), step: { path: "/api/chat", body: { error: "model not loaded" } }, oneShot: "model not loaded", stream: "model not loaded" },
  ];
  const { context, page, problems } = await open();
  assert.equal(await waitForStart(page), "frame");
  const script = await bundle("ai-clients");
  await page.route("**/__e2e/ai-clients.js", (route) => route.fulfill({ contentType: "text/javascript", body: script }));
  await page.addScriptTag({ url: `${host.url}__e2e/ai-clients.js` });
  for (const { name, url, step, oneShot, stream } of cases) {
    await host.call("update_settings", { updates: { defaultAiProvider: "ollama", ollamaUrl: url, ollamaModel: "llama3.1:8b", aiTimeoutSeconds: 0 } });
    await page.evaluate(() => window.__ai.resetAiCaches());
    await model.reset();
    if (step) await model.script([step, step]);
    assert.equal(await page.evaluate(() => window.__ai.failureOf("oneShot", 1000)), oneShot, `${name}, one-shot`);
    assert.equal(await page.evaluate(() => window.__ai.failureOf("stream", 1000)), stream, `${name}, streamed`);
  }
  assert.deepEqual(problems, []);
  await context.close();
  await model.stop();
});
