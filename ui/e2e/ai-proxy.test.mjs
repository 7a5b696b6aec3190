// The AI proxy through the test host, as the page reaches it: a streamed chat request to the fake
// model server arrives chunk by chunk on the page's channel, other addresses are refused, and a
// model that never answers does not hold the host's stop.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { startHost, usePages } from "./harness.mjs";

const { open } = usePages();
let model;
before(async () => {
  model = await startFakeModelServer();
});
after(async () => {
  await model?.stop();
});

// Calls a command from the page the way its call layer does: the channel's messages come over the
// event stream, and the answer's header says how many were sent.
async function callFromPage(page, command, args, withChannel) {
  return page.evaluate(
    async ({ command, args, withChannel }) => {
      const id = "e2e" + Math.random().toString(16).slice(2);
      const messages = [];
      const source = new EventSource("/__events");
      await new Promise((resolve) => (source.onopen = resolve));
      source.onmessage = (e) => {
        const m = JSON.parse(e.data);
        if (m.kind === "channel" && m.id === id) messages.push({ seq: m.seq, message: m.message });
      };
      if (withChannel) args = { ...args, onChunk: `__CHANNEL__:${id}` };
      const res = await fetch(`/__ipc/${command}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      const body = await res.text();
      const sent = Number(res.headers.get("X-Tallowind-Channel-Messages") ?? 0);
      for (let i = 0; i < 100 && messages.length < sent; i++) await new Promise((r) => setTimeout(r, 20));
      source.close();
      return { status: res.status, body, sent, messages };
    },
    { command, args, withChannel },
  );
}

test("a streamed chat request delivers every chunk in order and answers null", async () => {
  const pieces = ["Once ", "upon ", "a ", "tim\u00e9"];
  await model.reset();
  await model.script({ path: "/api/chat", pieces, chunkDelayMs: 30 });
  const { context, page } = await open();
  const body = JSON.stringify({ model: "llama3.1:8b", messages: [{ role: "user", content: "Hi" }], stream: true });
  for (const command of ["ai_proxy_stream", "ollama_proxy_stream"]) {
    if (command !== "ai_proxy_stream") await model.script({ path: "/api/chat", pieces, chunkDelayMs: 30 });
    const out = await callFromPage(page, command, { url: model.url("/api/chat"), body }, true);
    assert.equal(out.status, 200, out.body);
    assert.equal(out.body, "null");
    assert.equal(out.sent, pieces.length + 1);
    assert.deepEqual(
      out.messages.map((m) => m.seq),
      Array.from({ length: out.sent }, (_, i) => i + 1),
    );
    const lines = out.messages.map((m) => JSON.parse(m.message));
    assert.deepEqual(
      lines.map((l) => l.message.content),
      [...pieces, ""],
    );
    assert.equal(lines.at(-1).done, true);
  }
  const seen = await model.requests();
  assert.equal(seen.length, 2);
  assert.equal(seen[0].headers["content-type"], "application/json");
  assert.equal(seen[0].body, body);
  await context.close();
});

test("a one-shot request answers the body as text", async () => {
  const { context, page } = await open();
  const out = await callFromPage(page, "ai_proxy", { url: model.url("/api/tags"), method: "GET", timeoutMs: 5000 });
  assert.equal(out.status, 200, out.body);
  assert.equal(JSON.parse(JSON.parse(out.body)).models[0].name, "llama3.1:8b");
  await context.close();
});

// Each refused form would reach the decoy on 127.0.0.1 if the guard let it through; no request is
// ever aimed at another host.
test("another address is refused with its text and receives nothing", async () => {
  const decoy = await startFakeModelServer();
  const { context, page } = await open();
  for (const url of [
    `http://user@127.0.0.1:${decoy.port}/api/tags`,
    `http://localhost@127.0.0.1:${decoy.port}/`,
    `http://[::ffff:127.0.0.1]:${decoy.port}/`,
    `localhost:${decoy.port}`,
  ]) {
    const out = await callFromPage(page, "ai_proxy", { url, method: "GET" });
    assert.equal(out.status, 400);
    assert.equal(out.body, `Blocked: AI requests can only go to this computer (localhost). Got: ${url}`);
    const streamed = await callFromPage(page, "ai_proxy_stream", { url, body: "{}" }, true);
    assert.equal(streamed.body, `Blocked: AI requests can only go to this computer (localhost). Got: ${url}`);
    assert.equal(streamed.messages.length, 0);
  }
  const missing = await callFromPage(page, "ai_proxy_stream", { url: model.url("/api/chat") }, true);
  assert.equal(missing.status, 400);
  assert.match(missing.body, /^invalid args `body` for command `ai_proxy_stream`/);
  assert.deepEqual(await decoy.requests(), []);
  await decoy.stop();
  await context.close();
});

test("the test host stops at once while a model holds a request without a word", { timeout: 120000 }, async () => {
  await model.reset();
  await model.script({ path: "/api/chat", fault: "stall-before-head" });
  const host = await startHost();
  const child = host.child;
  const call = host.call("ai_proxy", { url: model.url("/api/chat"), method: "POST", body: "{}", timeoutMs: 600000 }).catch(() => null);
  while (!(await model.requests()).some((r) => r.path === "/api/chat")) await new Promise((r) => setTimeout(r, 50));
  await host.stop();
  assert.equal(child.exitCode, 0);
  await call;
});
