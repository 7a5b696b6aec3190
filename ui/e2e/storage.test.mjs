// The test host opens the writer's database at start, as the application does, and does not start
// without it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { testhostPath, useHost } from "./harness.mjs";

const host = useHost();

test("a first start creates the database file in the data folder", () => {
  assert.ok(existsSync(join(host.dataHome, "app.tallowind.desktop", "tallowind.db")));
  assert.ok(existsSync(join(host.dataHome, "app.tallowind.desktop", "tallowind.db-wal")));
});

test("a data folder that cannot be created stops the start with the reason", async () => {
  const dataHome = mkdtempSync(join(tmpdir(), "tallowind-e2e-"));
  try {
    // A plain file stands where the data folder belongs.
    writeFileSync(join(dataHome, "app.tallowind.desktop"), "not a folder");
    const child = spawn(testhostPath, [], {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: ["pipe", "pipe", "pipe"],
    });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    const code = await new Promise((resolve) => child.once("exit", resolve));
    assert.notEqual(code, 0);
    assert.equal(stdout, "");
    assert.match(stderr, /cannot open the database: .+/);
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
  }
});

test("settings and fonts answer through the test host", async () => {
  const got = await host.call("get_settings");
  assert.equal(got.status, 200);
  assert.match(
    got.text,
    /^\{"theme":"system","editorFont":"monospace","editorFontSize":16,"autosaveIntervalSeconds":30,"defaultAiProvider":"ollama","ollamaUrl":"http:\/\/localhost:11434","ollamaModel":"llama3.1:8b","startMaximized":true,"uiFontSize":0,"dailyWordGoal":0,"typewriterMode":false,"aiTimeoutSeconds":0,"aiTemperatureOverride":null,"aiTopP":null,"onboardingCompleted":false,"createdAt":"[^"]+Z","updatedAt":"[^"]+Z"\}$/,
  );
  const updated = await host.call("update_settings", { updates: { aiTemperatureOverride: 0.7, uiFontSize: 18 } });
  assert.equal(updated.status, 200);
  assert.match(updated.text, /"uiFontSize":18,.*"aiTemperatureOverride":0\.7,/);

  const fontDir = mkdtempSync(join(tmpdir(), "tallowind-font-"));
  const source = join(fontDir, "My_Font-Bold.ttf");
  writeFileSync(source, Buffer.from([0, 1, 0, 0, 2, 255]));
  assert.deepEqual(await host.call("import_font", { sourcePath: source }), { status: 200, text: '"My Font Bold"' });
  assert.deepEqual(await host.call("list_custom_fonts"), {
    status: 200,
    text: '[{"fileName":"My_Font-Bold.ttf","familyName":"My Font Bold"}]',
  });
  const res = await host.request("/__ipc/get_custom_font_data", {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-Tallowind-Token": host.token },
    body: JSON.stringify({ fileName: "My_Font-Bold.ttf" }),
  });
  assert.equal(res.status, 200);
  assert.deepEqual([...res.body], [0, 1, 0, 0, 2, 255]);
  assert.deepEqual(await host.call("get_custom_font_data", { fileName: "../tallowind.db" }), {
    status: 400,
    text: "Not a font file name",
  });
  rmSync(fontDir, { recursive: true, force: true });
});
