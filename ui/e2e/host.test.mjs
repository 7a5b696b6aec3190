// The test host on the wire, without a page: who may call, and how the embedded files and the
// command answers go out (the stored Brotli streams as they are, nothing compressed on the way).
import assert from "node:assert/strict";
import { test } from "node:test";
import { brotliDecompressSync } from "node:zlib";
import { useHost } from "./harness.mjs";

const host = useHost();

test("calls without the token, or from another origin, are refused", async () => {
  const anonymous = await host.request("/__ipc/frame%2Fapp_version", { method: "POST", body: "{}" });
  assert.equal(anonymous.status, 403);
  const foreign = await host.request("/__ipc/frame%2Fapp_version", {
    method: "POST",
    headers: { "X-Tallowind-Token": host.token, Origin: "http://evil.example" },
    body: "{}",
  });
  assert.equal(foreign.status, 403);
  const unknown = await host.call("no_such_command");
  assert.deepEqual(unknown, { status: 400, text: "Command no_such_command not found" });
});

test("files go out as their stored Brotli stream when br is accepted, plain otherwise", async () => {
  const shell = (await host.request("/")).body.toString();
  const files = [...shell.matchAll(/(?:src|href)="(\/[^"]+\.(?:js|css|svg))"/g)].map((m) => m[1]);
  assert.ok(files.some((f) => /^\/assets\/index-.*\.js$/.test(f)), shell);
  for (const file of files) {
    const plain = await host.request(file);
    assert.equal(plain.status, 200, file);
    assert.equal(plain.headers["content-encoding"], undefined, file);
    for (const accept of ["br", "gzip, deflate, br, zstd"]) {
      const encoded = await host.request(file, { headers: { "Accept-Encoding": accept } });
      assert.equal(encoded.status, 200, file);
      assert.equal(encoded.headers["content-encoding"], "br", `${file} ${accept}`);
      assert.equal(encoded.headers["content-type"], plain.headers["content-type"], file);
      assert.equal(encoded.headers.vary, "Accept-Encoding", file);
      assert.deepEqual(brotliDecompressSync(encoded.body), plain.body, file);
    }
    for (const accept of ["gzip, deflate", "br;q=0"]) {
      const other = await host.request(file, { headers: { "Accept-Encoding": accept } });
      assert.equal(other.headers["content-encoding"], undefined, `${file} ${accept}`);
      assert.deepEqual(other.body, plain.body, `${file} ${accept}`);
    }
  }
});

test("pages and command answers are never compressed, whatever the client accepts", async () => {
  const accept = { "Accept-Encoding": "gzip, deflate, br, zstd" };
  for (const path of ["/", "/settings", "/index.html"]) {
    const page = await host.request(path, { headers: accept });
    assert.equal(page.status, 200, path);
    assert.equal(page.headers["content-encoding"], undefined, path);
    assert.match(page.headers["content-security-policy"], /script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+/, path);
    assert.match(page.body.toString(), /^<!doctype html>/i, path);
  }
  const answers = [
    ["get_settings", 200, /^\{"theme":"system",/],
    ["no_such_command", 400, /^Command no_such_command not found$/],
  ];
  for (const [command, status, text] of answers) {
    const answer = await host.request(`/__ipc/${command}`, {
      method: "POST",
      headers: { ...accept, "Content-Type": "application/json", "X-Tallowind-Token": host.token },
      body: "{}",
    });
    assert.equal(answer.status, status, command);
    assert.equal(answer.headers["content-encoding"], undefined, command);
    assert.match(answer.body.toString(), text, command);
  }
  const refused = await host.request("/__ipc/get_settings", { method: "POST", headers: accept, body: "{}" });
  assert.deepEqual([refused.status, refused.headers["content-encoding"], refused.body.toString()], [403, undefined, "Forbidden"]);
});
