import { describe, expect, test } from "vitest";
import { buildModelProfile } from "../../ai";
import { settingsRecord } from "../../test/fake-core";
import {
  formFromSettings,
  hasUnsavedChanges,
  INITIAL_FORM,
  modelCountText,
  parseDailyGoal,
  parseOverride,
  profileLines,
  settingsUpdates,
  snapshotOf,
  steppedUiFontSize,
  switchProvider,
  type SettingsForm,
} from "./settings-form";

describe("formFromSettings", () => {
  test.each([
    ["lmstudio stays lmstudio", { defaultAiProvider: "lmstudio" }, { provider: "lmstudio" }],
    ["an unknown provider reads as ollama", { defaultAiProvider: "foo" }, { provider: "ollama" }],
    ["an empty provider reads as ollama", { defaultAiProvider: "" }, { provider: "ollama" }],
    ["an empty editor font reads as serif", { editorFont: "" }, { editorFont: "serif" }],
    ["a custom font value is kept", { editorFont: "custom:My.ttf" }, { editorFont: "custom:My.ttf" }],
    ["the address is kept exactly, spaces too", { ollamaUrl: " http://h:1/ " }, { address: " http://h:1/ " }],
    ["overrides above 0 show as text", { aiTemperatureOverride: 0.7, aiTopP: 1 }, { temperatureText: "0.7", topPText: "1" }],
    ["no overrides show empty", { aiTemperatureOverride: null, aiTopP: null }, { temperatureText: "", topPText: "" }],
    ["an override of 0 or below shows empty", { aiTemperatureOverride: 0, aiTopP: -1 }, { temperatureText: "", topPText: "" }],
    [
      "the rest is taken as stored",
      { startMaximized: false, dailyWordGoal: 750, typewriterMode: true, aiTimeoutSeconds: 600 },
      { startMaximized: false, dailyGoal: 750, typewriter: true, timeoutSeconds: 600 },
    ],
  ])("%s", (_name, stored, expected) => {
    expect(formFromSettings(settingsRecord(stored))).toMatchObject(expected);
  });
});

describe("hasUnsavedChanges", () => {
  const saved = formFromSettings(settingsRecord());
  const snapshot = snapshotOf(saved);
  test.each<[string, string | null, Partial<SettingsForm>, boolean]>([
    ["the loaded values", snapshot, {}, false],
    ["no snapshot (the load failed)", null, { typewriter: true }, false],
    ["a changed select", snapshot, { typewriter: true }, true],
    ["an added space in the address", snapshot, { address: `${saved.address} ` }, true],
    ["a changed model", snapshot, { model: "other" }, true],
    ["an override typed", snapshot, { temperatureText: "0.5" }, true],
    ["an editor font preview", snapshot, { editorFont: "sans-serif" }, true],
    ["a change made and taken back", snapshot, { dailyGoal: saved.dailyGoal }, false],
  ])("%s", (_name, snap, change, expected) => {
    expect(hasUnsavedChanges(snap, { ...saved, ...change })).toBe(expected);
  });
});

describe("switchProvider", () => {
  const form = (address: string, model: string): SettingsForm => ({ ...INITIAL_FORM, address, model });
  test.each<[string, SettingsForm, "ollama" | "lmstudio", Partial<SettingsForm>]>([
    [
      "from Ollama's default address to LM Studio's, the model emptied",
      form("http://localhost:11434", "llama3.1:8b"),
      "lmstudio",
      { provider: "lmstudio", address: "http://localhost:1234", model: "" },
    ],
    [
      "from LM Studio's default back to Ollama's, with its default model",
      { ...form("http://localhost:1234", "qwen"), provider: "lmstudio" },
      "ollama",
      { provider: "ollama", address: "http://localhost:11434", model: "llama3.1:8b" },
    ],
    [
      "an empty address takes the new default",
      form("", "x"),
      "lmstudio",
      { address: "http://localhost:1234", model: "" },
    ],
    [
      "the writer's own address keeps address and model",
      form("http://127.0.0.1:9000", "mine:7b"),
      "lmstudio",
      { provider: "lmstudio", address: "http://127.0.0.1:9000", model: "mine:7b" },
    ],
    [
      "a default address with a trailing slash is the writer's own",
      form("http://localhost:11434/", "mine"),
      "lmstudio",
      { address: "http://localhost:11434/", model: "mine" },
    ],
  ])("%s", (_name, before, provider, expected) => {
    expect(switchProvider(before, provider)).toMatchObject(expected);
  });

  test("changes nothing but provider, address and model", () => {
    const before = { ...form("", ""), dailyGoal: 500, temperatureText: "0.9" };
    expect(switchProvider(before, "lmstudio")).toMatchObject({ dailyGoal: 500, temperatureText: "0.9" });
  });
});

describe("parseDailyGoal", () => {
  test.each([
    ["", 0],
    ["abc", 0],
    ["-5", 0],
    ["0", 0],
    ["1500", 1500],
    ["60000", 60000],
    ["12.7", 12],
    ["250 words", 250],
    [" 40", 40],
  ])("%j gives %i", (text, expected) => {
    expect(parseDailyGoal(text)).toBe(expected);
  });
});

describe("parseOverride", () => {
  test.each([
    ["", 0],
    ["   ", 0],
    ["0.7", 0.7],
    [" 0.9 ", 0.9],
    ["2", 2],
    ["abc", 0],
    ["1e999", 0],
    ["-0.5", -0.5],
  ])("%j gives %d", (text, expected) => {
    expect(parseOverride(text)).toBe(expected);
  });
});

describe("settingsUpdates", () => {
  const form: SettingsForm = {
    provider: "lmstudio",
    address: "  http://127.0.0.1:1234/  ",
    model: " qwen2.5-7b ",
    startMaximized: false,
    editorFont: "custom:My.ttf",
    dailyGoal: 800,
    typewriter: true,
    timeoutSeconds: 300,
    temperatureText: "",
    topPText: "0.95",
  };

  test("sends the eleven fields in order, texts trimmed and overrides as numbers", () => {
    const updates = settingsUpdates(form, 18);
    expect(Object.keys(updates)).toEqual([
      "defaultAiProvider",
      "ollamaUrl",
      "ollamaModel",
      "startMaximized",
      "uiFontSize",
      "editorFont",
      "dailyWordGoal",
      "typewriterMode",
      "aiTimeoutSeconds",
      "aiTemperatureOverride",
      "aiTopP",
    ]);
    expect(updates).toEqual({
      defaultAiProvider: "lmstudio",
      ollamaUrl: "http://127.0.0.1:1234/",
      ollamaModel: "qwen2.5-7b",
      startMaximized: false,
      uiFontSize: 18,
      editorFont: "custom:My.ttf",
      dailyWordGoal: 800,
      typewriterMode: true,
      aiTimeoutSeconds: 300,
      aiTemperatureOverride: 0,
      aiTopP: 0.95,
    });
  });

  test("empty overrides are sent as 0 and load back as empty fields", () => {
    const updates = settingsUpdates({ ...form, temperatureText: "", topPText: " " }, 0);
    expect([updates.aiTemperatureOverride, updates.aiTopP]).toEqual([0, 0]);
    // The core stores no override for 0 and answers null.
    const reloaded = formFromSettings(settingsRecord({ aiTemperatureOverride: null, aiTopP: null }));
    expect([reloaded.temperatureText, reloaded.topPText]).toEqual(["", ""]);
  });
});

describe("steppedUiFontSize", () => {
  test.each<[string, number, 1 | -1, number, number]>([
    ["+ while automatic at 15.33 px rounds to 15 first", 0, 1, 15, 16],
    ["- while automatic", 0, -1, 14, 13],
    ["+ from a fixed size", 16, 1, 99, 17],
    ["- from a fixed size", 16, -1, 99, 15],
    ["+ at the largest stays", 24, 1, 15, 24],
    ["- at the smallest stays", 10, -1, 15, 10],
    ["+ from a stored size beyond the largest comes back in", 30, 1, 15, 24],
    ["- while automatic in a tiny window stays at the smallest", 0, -1, 10, 10],
  ])("%s", (_name, size, step, automatic, expected) => {
    expect(steppedUiFontSize(size, step, automatic)).toBe(expected);
  });
});

test.each([
  [0, "0 models available"],
  [1, "1 model available"],
  [3, "3 models available"],
])("modelCountText(%i)", (count, text) => {
  expect(modelCountText(count)).toBe(text);
});

describe("profileLines", () => {
  test("a medium model with its size and grouped numbers", () => {
    expect(profileLines(buildModelProfile("llama3.1:8b", 8192, 8), "en-US")).toEqual([
      "Detected: Medium model (~8B params)",
      "Context window: 8,192 tokens",
      "Chapter target: 800-1200 words | Scene target: 400-800 words",
      "Chat history: 6 messages | Context budget: 9,318 chars",
    ]);
  });

  test.each([
    ["small", 3.8, "Detected: Small model (~3.8B params)"],
    ["xlarge", 70, "Detected: Xlarge model (~70B params)"],
    ["no size", 0, "Detected: Small model"],
  ])("%s", (_name, billions, first) => {
    expect(profileLines(buildModelProfile("m", 4096, billions), "en-US")[0]).toBe(first);
  });

  test("numbers follow the given locale", () => {
    expect(profileLines(buildModelProfile("m", 32768, 40), "de-DE")[1]).toBe("Context window: 32.768 tokens");
  });
});
