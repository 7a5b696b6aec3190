import { beforeEach, describe, expect, test, vi } from "vitest";
import { bytes, fakeCore, Failure, installFontSet, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));

const { runStartSequence } = await import("./start-sequence");
const settingsCache = await import("../core/settings-cache");

const root = document.documentElement;

beforeEach(() => {
  installFontSet();
  settingsCache.clearSettingsCache();
  root.removeAttribute("style");
  root.className = "ui-auto";
});

describe("runStartSequence", () => {
  test("reads the settings into the cache, then size, fonts one by one, then the editor font", async () => {
    const settings = settingsRecord({ uiFontSize: 18, editorFont: "custom:b.ttf" });
    core = fakeCore({
      get_settings: settings,
      list_custom_fonts: [
        { fileName: "a.ttf", familyName: "Alpha" },
        { fileName: "b.ttf", familyName: "Beta Bold" },
      ],
      get_custom_font_data: () => {
        // The size is applied before any font is read.
        expect(root.style.fontSize).toBe("18px");
        return bytes("font");
      },
    });
    await expect(runStartSequence()).resolves.toEqual(settings);
    expect(core.calls.map((c) => c.command)).toEqual([
      "get_settings",
      "list_custom_fonts",
      "get_custom_font_data",
      "get_custom_font_data",
    ]);
    expect(settingsCache.peekSettings()).toEqual(settings);
    expect(root.classList.contains("ui-auto")).toBe(false);
    expect(root.style.getPropertyValue("--editor-font")).toBe("'Tallowind-Beta-Bold', serif");
    // Later readers get the cached record without another request.
    await settingsCache.loadSettings();
    expect(core.calls.filter((c) => c.command === "get_settings")).toHaveLength(1);
  });

  test("a new database's settings: monospace editor font, automatic size", async () => {
    core = fakeCore({ get_settings: settingsRecord(), list_custom_fonts: [] });
    await runStartSequence();
    expect(root.style.getPropertyValue("--editor-font")).toBe("'Courier New', Consolas, monospace");
    expect(root.classList.contains("ui-auto")).toBe(true);
    expect(root.style.fontSize).toBe("");
  });

  test("a failed settings read rejects with the core's text and runs nothing else", async () => {
    core = fakeCore({ get_settings: new Failure("Query returned no rows"), list_custom_fonts: [] });
    await expect(runStartSequence()).rejects.toBe("Query returned no rows");
    expect(core.calls.map((c) => c.command)).toEqual(["get_settings"]);
    expect(settingsCache.peekSettings()).toBeNull();
    expect(root.classList.contains("ui-auto")).toBe(true);
    expect(root.style.getPropertyValue("--editor-font")).toBe("");
  });

  test("a failed font listing does not stop the start", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    core = fakeCore({ get_settings: settingsRecord({ editorFont: "sans-serif" }) });
    await runStartSequence();
    expect(root.style.getPropertyValue("--editor-font")).toBe("'Segoe UI', Arial, sans-serif");
  });
});
