// Starts tests/fake-model-server/server.mjs for a browser test and talks to its control endpoints.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

const here = new URL(".", import.meta.url).pathname;
const serverPath = join(here, "../../tests/fake-model-server/server.mjs");

/** Starts a fake model server on a loopback address; resolves once it printed its port. */
export async function startFakeModelServer({ host = "127.0.0.1" } = {}) {
  const child = spawn(process.execPath, [serverPath, "--host", host], { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise((resolveLine, reject) => {
    createInterface({ input: child.stdout }).once("line", resolveLine);
    child.once("exit", (code) => reject(new Error(`fake model server exited with ${code}`)));
    child.once("error", reject);
  });
  const { port } = JSON.parse(line);
  const base = `http://${host}:${port}`;
  const control = async (method, path, body) => {
    const res = await fetch(`${base}/__fake/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`fake model server ${path}: ${res.status}`);
    return res.json();
  };
  return {
    port,
    url: (path) => `${base}${path}`,
    /** Queues scripted answers (one step or a list); see the server's header for the fields. */
    script: (steps) => control("POST", "script", steps),
    requests: () => control("GET", "requests"),
    reset: () => control("POST", "reset", {}),
    /** Lets the answers held at `gate` (a step's `gate` field) go on. */
    release: (gate) => control("POST", "release", { gate }),
    async stop() {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
    },
  };
}
