import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { CustomFont } from "../../core/records/custom-fonts";
import type { Settings } from "../../core/records/settings";
import { bytes, fakeCore, Failure, installFontSet, settingsRecord, type FakeCore } from "../../test/fake-core";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { SettingsPage } = await import("./settings");
const { NotificationArea, notify } = await import("../../components/notifications");
const { resetAiCaches } = await import("../../ai");
const { loadSettings } = await import("../../core/settings-cache");

let stored: Settings;
let fonts: CustomFont[];

/** A core whose settings row takes updates like the real one and whose model server is down. */
function settingsCore(initial: Partial<Settings> = {}, answers: Parameters<typeof fakeCore>[0] = {}) {
  stored = settingsRecord(initial);
  fonts = [];
  return fakeCore({
    get_settings: () => ({ ...stored }),
    update_settings: ({ updates }: Record<string, unknown>) => {
      stored = { ...stored, ...(updates as Partial<Settings>) };
      return { ...stored };
    },
    list_custom_fonts: () => fonts,
    get_custom_font_data: bytes("font"),
    ai_proxy: new Failure("Connection failed"),
    "frame/app_version": "1.4.30",
    ...answers,
  });
}

beforeEach(() => {
  installFontSet();
  resetAiCaches();
  core = settingsCore();
});
afterEach(() => {
  notify.dismissAll();
  cleanup();
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("style");
  document.documentElement.className = "ui-auto";
});

async function show() {
  render(
    <>
      <SettingsPage />
      <NotificationArea />
    </>,
  );
  await screen.findByRole("heading", { name: "Settings" });
}

const select = (name: string) => screen.getByRole("combobox", { name }) as HTMLSelectElement;
const choose = (name: string, value: string) => fireEvent.change(select(name), { target: { value } });
const bar = () => screen.queryByRole("region", { name: "Unsaved settings" });
const enabled = (name: string) => !(screen.getByRole("button", { name }) as HTMLButtonElement).disabled;
const calls = (command: string) => core.calls.filter((c) => c.command === command);

test("shows the stored values and the version, with no unsaved bar", async () => {
  core = settingsCore({ startMaximized: false, typewriterMode: true, aiTimeoutSeconds: 900, dailyWordGoal: 1200 });
  await show();
  expect(select("Window Mode on Launch").value).toBe("windowed");
  expect(select("Typewriter Scroll").value).toBe("on");
  expect(select("Response Timeout").value).toBe("900");
  expect((screen.getByRole("spinbutton", { name: "Daily Word Goal" }) as HTMLInputElement).value).toBe("1200");
  expect(select("Editor Font").value).toBe("monospace");
  await screen.findByText("Version 1.4.30 — A desktop fiction writing platform with local AI integration.");
  expect(bar()).toBeNull();
  // The move card stands right after the AI Provider card.
  const cards = screen.getAllByRole("region").map((r) => r.getAttribute("aria-label"));
  expect(cards.indexOf("Move to Another Computer")).toBe(cards.indexOf("AI Provider") + 1);
});

test("a failed load says so once and never offers to save", async () => {
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  core = settingsCore({}, { get_settings: new Failure("database is locked") });
  await show();
  await screen.findByText("Failed to load settings");
  expect(error).toHaveBeenCalledWith("Failed to load settings:", "database is locked");
  choose("Typewriter Scroll", "on");
  expect(bar()).toBeNull();
  expect(calls("ai_proxy")).toEqual([]);
});

describe("Save and Discard", () => {
  test("Save stores the page and hides the bar; the next settings reader asks the core", async () => {
    await show();
    choose("Typewriter Scroll", "on");
    fireEvent.change(screen.getByLabelText("Temperature"), { target: { value: "2" } });
    expect(bar()).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await screen.findByText("Settings saved");
    expect(bar()).toBeNull();
    const [save] = calls("update_settings");
    expect(save.args.updates).toMatchObject({ typewriterMode: true, aiTemperatureOverride: 2, aiTopP: 0 });
    expect(stored.typewriterMode).toBe(true);

    // The cached settings were forgotten: the profile's fresh query read them from the core again.
    await waitFor(() => expect(core.calls.map((c) => c.command).lastIndexOf("get_settings")).toBeGreaterThan(core.calls.indexOf(save)));
    expect((await loadSettings()).typewriterMode).toBe(true);
  });

  test("a failed save keeps the bar and says so", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await show();
    core.answers.set("update_settings", new Failure("disk full"));
    choose("Window Mode on Launch", "maximized");
    fireEvent.click(screen.getByRole("button", { name: "Save Settings" }));
    await screen.findByText("Failed to save settings");
    expect(error).toHaveBeenCalledWith("Failed to save settings:", "disk full");
    expect(bar()).not.toBeNull();
    expect(enabled("Save Settings")).toBe(true);
  });

  test("Discard reads the stored values again", async () => {
    await show();
    choose("Typewriter Scroll", "on");
    fireEvent.change(screen.getByRole("spinbutton", { name: "Daily Word Goal" }), { target: { value: "-5" } });
    expect((screen.getByRole("spinbutton", { name: "Daily Word Goal" }) as HTMLInputElement).value).toBe("0");
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await waitFor(() => expect(bar()).toBeNull());
    expect(select("Typewriter Scroll").value).toBe("off");
    expect((screen.getByRole("spinbutton", { name: "Daily Word Goal" }) as HTMLInputElement).value).toBe("1000");
    expect(calls("update_settings")).toEqual([]);
  });
});

describe("interface size", () => {
  test.each([
    ["automatic", 0, { smaller: false, larger: false, label: "Auto" }],
    ["the largest", 24, { smaller: false, larger: true, label: "24px" }],
    ["the smallest", 10, { smaller: true, larger: false, label: "10px" }],
  ])("at %s", async (_name, size, expected) => {
    core = settingsCore({ uiFontSize: size });
    await show();
    expect(screen.getByRole("button", { name: "Smaller interface text" }).hasAttribute("disabled")).toBe(expected.smaller);
    expect(screen.getByRole("button", { name: "Larger interface text" }).hasAttribute("disabled")).toBe(expected.larger);
    expect(screen.getByTestId("ui-font-size").textContent).toBe(`${expected.label} interface text size`);
    expect(screen.getByRole("button", { name: "Auto" }).getAttribute("aria-pressed")).toBe(String(size === 0));
  });

  test("three quick presses apply at once and store only the last size, without the bar", async () => {
    core = settingsCore({ uiFontSize: 10 });
    await show();
    const larger = screen.getByRole("button", { name: "Larger interface text" });
    fireEvent.click(larger);
    fireEvent.click(larger);
    fireEvent.click(larger);
    expect(document.documentElement.style.fontSize).toBe("13px");
    expect(calls("update_settings")).toEqual([]);
    await waitFor(() => expect(calls("update_settings")).toHaveLength(1));
    expect(calls("update_settings")[0].args).toEqual({ updates: { uiFontSize: 13 } });
    expect(bar()).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Auto" }));
    expect(document.documentElement.classList.contains("ui-auto")).toBe(true);
    await waitFor(() => expect(stored.uiFontSize).toBe(0));
  });

  test("a failed size save says so", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await show();
    core.answers.set("update_settings", new Failure("disk full"));
    fireEvent.click(screen.getByRole("button", { name: "Smaller interface text" }));
    await screen.findByText("Couldn't save the interface size");
    expect(error).toHaveBeenCalledWith("Failed to save interface size:", "disk full");
  });
});

describe("custom fonts", () => {
  const alpha = { fileName: "Alpha.ttf", familyName: "Alpha" };

  test("removing the selected font returns to serif and shows the bar", async () => {
    core = settingsCore({ editorFont: "custom:Alpha.ttf" });
    fonts = [alpha];
    core.answers.set("delete_custom_font", () => {
      fonts = [];
      return null;
    });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await show();
    expect(select("Editor Font").value).toBe("custom:Alpha.ttf");
    expect(document.documentElement.style.getPropertyValue("--editor-font")).toBe("'Tallowind-Alpha', serif");
    fireEvent.click(screen.getByRole("button", { name: "Remove Alpha" }));
    await screen.findByText('Removed "Alpha"');
    expect(window.confirm).toHaveBeenCalledWith('Remove "Alpha" from your custom fonts?');
    expect(calls("delete_custom_font")[0].args).toEqual({ fileName: "Alpha.ttf" });
    expect(select("Editor Font").value).toBe("serif");
    expect(document.documentElement.style.getPropertyValue("--editor-font")).toBe("Georgia, 'Times New Roman', serif");
    expect(screen.queryByTestId("font-chip")).toBeNull();
    expect(bar()).not.toBeNull();
  });

  test("declining the question removes nothing", async () => {
    fonts = [alpha];
    vi.spyOn(window, "confirm").mockReturnValue(false);
    await show();
    fireEvent.click(screen.getByRole("button", { name: "Remove Alpha" }));
    expect(calls("delete_custom_font")).toEqual([]);
  });

  test("an import whose family two fonts share selects the first of them", async () => {
    core.answers.set("frame/dialog_open", "/home/w/Fonts/Dup.ttf");
    core.answers.set("import_font", () => {
      fonts = [
        { fileName: "Dup-Bold.otf", familyName: "Dup" },
        { fileName: "Dup.ttf", familyName: "Dup" },
      ];
      return "Dup";
    });
    await show();
    fireEvent.click(screen.getByRole("button", { name: "Import a font file" }));
    await screen.findByText('Imported "Dup"');
    expect(calls("frame/dialog_open")[0].args).toEqual({
      title: "Import Font",
      filters: [{ name: "Font Files", extensions: ["ttf", "otf", "woff2", "woff"] }],
      multiple: false,
    });
    expect(calls("import_font")[0].args).toEqual({ sourcePath: "/home/w/Fonts/Dup.ttf" });
    await waitFor(() => expect(select("Editor Font").value).toBe("custom:Dup-Bold.otf"));
    expect(screen.getAllByTestId("font-chip")).toHaveLength(2);
    expect(enabled("Import a font file")).toBe(true);
  });

  test.each([
    ["a cancelled dialog", null, null],
    ["a refused file", "/tmp/x.txt", "Font import failed: Unsupported font format '.txt'. Supported: .ttf, .otf, .woff2, .woff"],
  ])("%s", async (_name, path, message) => {
    core.answers.set("frame/dialog_open", path);
    core.answers.set("import_font", new Failure("Unsupported font format '.txt'. Supported: .ttf, .otf, .woff2, .woff"));
    await show();
    fireEvent.click(screen.getByRole("button", { name: "Import a font file" }));
    await waitFor(() => expect(enabled("Import a font file")).toBe(true));
    if (message) await screen.findByText(message);
    else expect(calls("import_font")).toEqual([]);
    expect(bar()).toBeNull();
  });
});

describe("AI provider", () => {
  /** An Ollama server that lists two models; LM Studio is not running. */
  const ollamaOnly = ({ url }: Record<string, unknown>) => {
    if (String(url).endsWith("/api/tags")) return JSON.stringify({ models: [{ name: "llama3.1:8b" }, { name: "qwen2.5:14b" }] });
    return new Failure("Connection failed");
  };

  test("switching to LM Studio from the default address moves to its defaults, and back", async () => {
    core = settingsCore({}, { ai_proxy: ollamaOnly });
    await show();
    await screen.findByText("2 models available");
    choose("Provider", "lmstudio");
    expect((screen.getByLabelText("LM Studio URL") as HTMLInputElement).value).toBe("http://localhost:1234");
    const model = screen.getByRole("textbox", { name: "Default Model" }) as HTMLInputElement;
    expect([model.value, model.placeholder]).toEqual(["", "model-name"]);
    expect(screen.getByText("Connect to LM Studio to see available models")).toBeTruthy();
    await waitFor(() => expect(calls("ai_proxy").some((c) => c.args.url === "http://localhost:1234/v1/models")).toBe(true));

    choose("Provider", "ollama");
    expect((screen.getByLabelText("Ollama URL") as HTMLInputElement).value).toBe("http://localhost:11434");
    await screen.findByText("2 models available");
    expect(select("Default Model").value).toBe("llama3.1:8b");
    expect(bar()).toBeNull();
  });

  test("switching with an address of the writer's own keeps address and model", async () => {
    core = settingsCore({ ollamaUrl: "http://127.0.0.1:9999/", ollamaModel: "mine:7b" });
    await show();
    choose("Provider", "lmstudio");
    expect((screen.getByLabelText("LM Studio URL") as HTMLInputElement).value).toBe("http://127.0.0.1:9999/");
    expect((screen.getByRole("textbox", { name: "Default Model" }) as HTMLInputElement).value).toBe("mine:7b");
    await waitFor(() => expect(calls("ai_proxy").at(-1)?.args.url).toBe("http://127.0.0.1:9999/v1/models"));
    expect(bar()).not.toBeNull();
  });

  test("Test reports the connection either way", async () => {
    core = settingsCore({ ollamaUrl: "http://localhost:11434//" });
    await show();
    fireEvent.click(screen.getByRole("button", { name: "Test" }));
    await screen.findByText("Could not connect. Make sure Ollama is running.");
    expect(calls("ai_proxy").at(-1)?.args.url).toBe("http://localhost:11434/api/tags");

    core.answers.set("ai_proxy", ollamaOnly);
    fireEvent.click(screen.getByRole("button", { name: "Test" }));
    await screen.findByText("Connected to Ollama");
    expect(screen.getByText("2 models available")).toBeTruthy();
  });

  test("the profile box shows what the server says about the model", async () => {
    core = settingsCore(
      { ollamaModel: "story:latest" },
      {
        ai_proxy: ({ url }: Record<string, unknown>) =>
          String(url).endsWith("/api/show")
            ? JSON.stringify({ details: { parameter_size: "14.8B" }, model_info: { "qwen2.context_length": 32768 } })
            : new Failure("Connection failed"),
      },
    );
    await show();
    const box = await screen.findByTestId("model-profile");
    expect(box.textContent).toContain("Detected: Large model (~14.8B params)");
    expect(box.textContent).toContain(`Context window: ${(32768).toLocaleString()} tokens`);
  });
});
