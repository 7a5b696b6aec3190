// The frame's own operations as the page reaches them through the test host: the grant table, the
// URL opener and its scope, external links, file dialogs and the exit flush.
import assert from "node:assert/strict";
import { test } from "node:test";
import { usePages, waitForStart } from "./harness.mjs";

const { host, open } = usePages();

/** Calls a name from inside the page, as its host module does; resolves to {status, text}. */
function callFromPage(page, name, args = {}) {
  return page.evaluate(
    async ([n, a]) => {
      const res = await fetch(`/__ipc/${encodeURIComponent(n)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(a),
      });
      return { status: res.status, text: await res.text() };
    },
    [name, args],
  );
}

test("frame operations meet the grant table; own commands and granted operations pass", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  assert.deepEqual(await callFromPage(page, "frame/window_set_title", { title: "x" }), {
    status: 400,
    text: "Command frame/window_set_title not allowed by ACL",
  });
  assert.deepEqual(await callFromPage(page, "frame/opener_open_path", { path: "/etc" }), {
    status: 400,
    text: "Command frame/opener_open_path not allowed by ACL",
  });
  assert.deepEqual(await callFromPage(page, "frame/opener_open_url", { url: "file:///etc/passwd" }), {
    status: 400,
    text: "Not allowed to open url file:///etc/passwd",
  });
  assert.deepEqual(await callFromPage(page, "frame/window_inner_size"), { status: 200, text: '{"width":1280,"height":800}' });
  assert.deepEqual(await callFromPage(page, "frame/opener_open_url", { url: "mailto:a@b.example?subject=x" }), {
    status: 200,
    text: "null",
  });
  assert.ok((await host.log("opened")).includes("mailto:a@b.example?subject=x"));
  await context.close();
});

test("a new-window link goes to the opener and the page stays where it is", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  const before = page.url();
  await page.evaluate(() => {
    const a = document.createElement("a");
    a.href = "https://example.com/guide";
    a.target = "_blank";
    a.textContent = "external";
    a.id = "external";
    document.body.appendChild(a);
  });
  const popups = [];
  context.on("page", (p) => popups.push(p));
  await page.click("#external");
  for (let i = 0; i < 50 && !(await host.log("opened")).includes("https://example.com/guide"); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.ok((await host.log("opened")).includes("https://example.com/guide"));
  assert.equal(page.url(), before);
  assert.equal(popups.length, 0);
  await context.close();
});

test("a file dialog answers what the test chose, and null when cancelled", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  await host.control("dialog", { answer: "/tmp/books.tallowind" });
  const filters = [{ name: "Tallowind move file", extensions: ["tallowind"] }];
  assert.deepEqual(await callFromPage(page, "frame/dialog_open", { filters }), {
    status: 200,
    text: '"/tmp/books.tallowind"',
  });
  assert.deepEqual(await callFromPage(page, "frame/dialog_save", { defaultPath: "books.tallowind" }), {
    status: 200,
    text: "null",
  });
  await context.close();
});

test("a flush request is answered by the page", async () => {
  const { context, page } = await open();
  assert.equal(await waitForStart(page), "frame");
  await host.control("emit", { event: "flush-request", payload: null });
  let log = [];
  for (let i = 0; i < 50; i++) {
    log = await host.log("process");
    if (log.some((e) => e.kind === "flush_done")) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.ok(log.some((e) => e.kind === "flush_done"));
  await context.close();
});
