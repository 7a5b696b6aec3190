// The test host's gate and its answers to bad bodies, spoken as raw HTTP so that repeated headers
// and bodies that are never sent can be tried.
import assert from "node:assert/strict";
import { connect } from "node:net";
import { test } from "node:test";
import { useHost } from "./harness.mjs";

let port;
const host = useHost({}, async (started) => {
  port = Number(new URL(started.url).port);
});

/**
 * Sends raw request bytes, `delay` ms after the connection is open; resolves with the status and
 * body of the first answer.
 */
function rawRequest(head, body = Buffer.alloc(0), { delay = 0 } = {}) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1");
    const chunks = [];
    socket.on("data", (chunk) => {
      chunks.push(chunk);
      const text = Buffer.concat(chunks).toString("latin1");
      const end = text.indexOf("\r\n\r\n");
      if (end < 0) return;
      const length = Number(/content-length: (\d+)/i.exec(text.slice(0, end))?.[1] ?? 0);
      const bytes = Buffer.concat(chunks);
      if (bytes.length < end + 4 + length) return;
      socket.destroy();
      resolve({
        status: Number(text.slice(9, 12)),
        body: bytes.subarray(end + 4, end + 4 + length),
      });
    });
    socket.on("error", reject);
    socket.on("close", () => reject(new Error("the host closed the connection without an answer")));
    socket.on("connect", () =>
      setTimeout(() => {
        socket.write(head.replace(/\n/g, "\r\n") + "\r\n\r\n");
        if (body.length > 0) socket.write(body);
      }, delay),
    );
  });
}

test("a repeated Host or Origin header is refused", async () => {
  const own = `127.0.0.1:${port}`;
  const cases = [
    { name: "second Host", headers: [`Host: ${own}`, "Host: evil.example"] },
    { name: "second Host first", headers: ["Host: evil.example", `Host: ${own}`] },
    { name: "second Origin", headers: [`Host: ${own}`, `Origin: http://${own}`, "Origin: http://evil.example"] },
  ];
  for (const c of cases) {
    const answer = await rawRequest(
      [`POST /__ipc/get_settings HTTP/1.1`, ...c.headers, `X-Tallowind-Token: ${host.token}`, "Content-Length: 2", "Connection: close"].join("\n"),
      Buffer.from("{}"),
    );
    assert.equal(answer.status, 403, c.name);
    const page = await rawRequest([`GET / HTTP/1.1`, ...c.headers, "Connection: close"].join("\n"));
    assert.equal(page.status, 403, `${c.name}, page`);
  }
  // One of each still passes.
  const single = await rawRequest(
    [`POST /__ipc/get_settings HTTP/1.1`, `Host: ${own}`, `Origin: http://${own}`, `X-Tallowind-Token: ${host.token}`, "Content-Length: 2", "Connection: close"].join("\n"),
    Buffer.from("{}"),
  );
  assert.equal(single.status, 200);
});

// A browser short of CPU may open a connection and write its request only seconds later; a
// connection that never carried a request is not sent again, so the host must not close it as idle.
test("a first request that comes after the host's idle wait is still answered", async () => {
  const idleWaitMs = 5000;
  const page = await rawRequest([`GET / HTTP/1.1`, `Host: 127.0.0.1:${port}`, "Connection: close"].join("\n"), undefined, {
    delay: idleWaitMs + 1000,
  });
  assert.equal(page.status, 200);
});

test("the token is checked before a body is read, and bodies over the cap are refused", async () => {
  // A caller without the token is answered from the head alone: the 100 MB body is never sent.
  const anonymous = await rawRequest(
    [`POST /__ipc/get_settings HTTP/1.1`, `Host: 127.0.0.1:${port}`, "Content-Length: 104857600"].join("\n"),
  );
  assert.equal(anonymous.status, 403);
  // With the token, a body over 64 MiB is refused unread.
  const over = 64 * 1024 * 1024 + 1;
  const tooLarge = await rawRequest(
    [`POST /__ipc/get_settings HTTP/1.1`, `Host: 127.0.0.1:${port}`, `X-Tallowind-Token: ${host.token}`, `Content-Length: ${over}`].join("\n"),
    Buffer.alloc(over, 0x20),
  );
  assert.equal(tooLarge.status, 413);
});

test("bad bodies are answered with short valid UTF-8 texts and the host lives on", async () => {
  const deep = "[".repeat(50000);
  const cases = [
    { name: "number past the double range", command: "get_project", body: '{"id":1e400}', start: "invalid args `id` for command `get_project`: [json.exception.out_of_range.406]" },
    { name: "nesting past the bound", command: "update_character", body: `{"id":"x","payload":${deep}}`, start: "invalid args `id` for command `update_character`: JSON nested deeper than 512 levels" },
    { name: "invalid UTF-8", command: "get_project", body: Buffer.from([0x7b, 0x22, 0x69, 0x64, 0x22, 0x3a, 0x22, 0xff, 0x22, 0x7d]), start: "invalid args `id` for command `get_project`: [json.exception.parse_error.101]" },
    { name: "5 MB string of the wrong type", command: "update_settings", body: `{"updates":"${"a".repeat(5_000_000)}"}`, start: 'invalid args `updates` for command `update_settings`: invalid type: string "aaaa' },
  ];
  for (const c of cases) {
    const res = await fetch(`${host.url}__ipc/${c.command}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Tallowind-Token": host.token },
      body: c.body,
    });
    const bytes = Buffer.from(await res.arrayBuffer());
    assert.equal(res.status, 400, c.name);
    const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    assert.ok(text.startsWith(c.start), `${c.name}: ${text.slice(0, 200)}`);
    assert.ok(bytes.length < 1024, `${c.name}: ${bytes.length} bytes`);
  }
  assert.equal((await host.call("get_settings")).status, 200);
});
