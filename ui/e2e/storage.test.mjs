// The test host opens the writer's database at start, as the application does, and does not start
// without it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { startHost, testhostPath } from "./harness.mjs";

test("a first start creates the database file in the data folder", async () => {
  const host = await startHost();
  try {
    assert.ok(existsSync(join(host.dataHome, "app.tallowind.desktop", "tallowind.db")));
    assert.ok(existsSync(join(host.dataHome, "app.tallowind.desktop", "tallowind.db-wal")));
  } finally {
    await host.stop();
  }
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
