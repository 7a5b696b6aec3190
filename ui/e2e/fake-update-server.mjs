// Starts tests/fake-update-server/server.mjs for a browser test, with the signed test package.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";

const here = new URL(".", import.meta.url).pathname;
const serverPath = join(here, "../../tests/fake-update-server/server.mjs");
export const updaterFixtures = join(here, "../../tests/fixtures/updater");

/** The package signed with the throwaway test key (tests/fixtures/updater/test.pub). */
export const signedPackage = {
  bytes: readFileSync(join(updaterFixtures, "package.bin")),
  signature: readFileSync(join(updaterFixtures, "package.bin.minisig")),
};

export async function startFakeUpdateServer() {
  const child = spawn(process.execPath, [serverPath], { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise((resolveLine, reject) => {
    createInterface({ input: child.stdout }).once("line", resolveLine);
    child.once("exit", (code) => reject(new Error(`fake update server exited with ${code}`)));
    child.once("error", reject);
  });
  const { port } = JSON.parse(line);
  const base = `http://127.0.0.1:${port}`;
  return {
    endpoint: `${base}/api/desktop/update`,
    /** Offers `version` with the signed test package (options: notes, tamper, chunkSize, chunkDelayMs); null offers nothing. */
    async offer(version, options = {}) {
      const body =
        version === null
          ? null
          : {
              version,
              packageBase64: signedPackage.bytes.toString("base64"),
              signatureBase64: signedPackage.signature.toString("base64"),
              ...options,
            };
      const res = await fetch(`${base}/__fake/offer`, { method: "POST", body: JSON.stringify(body) });
      if (!res.ok) throw new Error(`fake update server: ${res.status}`);
    },
    async requests() {
      return (await fetch(`${base}/__fake/requests`)).json();
    },
    async stop() {
      child.stdin.end();
      await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
    },
  };
}
