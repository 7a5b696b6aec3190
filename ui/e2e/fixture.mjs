// Builds a fixture page's script in memory with the interface's own build tool, and opens it in
// a blank page, away from the test host.
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { build } from "vite";

const ui = fileURLToPath(new URL("..", import.meta.url));
const built = new Map();

/** The named fixture's script, built once per run. */
export async function bundle(name) {
  if (!built.has(name)) {
    const output = await build({
      configFile: false,
      root: ui,
      logLevel: "silent",
      plugins: [react()],
      define: { "process.env.NODE_ENV": JSON.stringify("production") },
      build: {
        write: false,
        minify: false,
        lib: { entry: fileURLToPath(new URL(`fixtures/${name}.tsx`, import.meta.url)), formats: ["iife"], name: "fixture" },
      },
    });
    const result = Array.isArray(output) ? output[0] : output;
    built.set(name, result.output.find((item) => item.type === "chunk").code);
  }
  return built.get(name);
}

/** A fresh page of the file's browser (`useBrowser`) showing the named fixture. */
export async function openFixture(chrome, name) {
  const context = chrome.track(await chrome.browser.newContext({ viewport: { width: 1024, height: 700 } }));
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (err) => problems.push(String(err)));
  await page.setContent('<!doctype html><html><body><div id="root"></div></body></html>');
  await page.addScriptTag({ content: await bundle(name) });
  return { context, page, problems };
}
