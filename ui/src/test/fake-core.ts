// A scripted core for interface tests: answers named commands and records every call in order.
import type { Settings } from "../core/records/settings";

export type Answer = unknown | ((args: Record<string, unknown>) => unknown);

export interface FakeCore {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  answers: Map<string, Answer>;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
}

/** An answer that rejects with the core's plain error text. */
export class Failure {
  constructor(readonly text: string) {}
}

export function fakeCore(answers: Record<string, Answer> = {}): FakeCore {
  const core: FakeCore = {
    calls: [],
    answers: new Map(Object.entries(answers)),
    async invoke(command, args = {}) {
      core.calls.push({ command, args });
      if (!core.answers.has(command)) throw `Command ${command} not found`;
      const answer = core.answers.get(command);
      const value = typeof answer === "function" ? await (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
      if (value instanceof Failure) throw value.text;
      return value;
    },
  };
  return core;
}

export function settingsRecord(overrides: Partial<Settings> = {}): Settings {
  return {
    theme: "system",
    editorFont: "monospace",
    editorFontSize: 16,
    autosaveIntervalSeconds: 30,
    defaultAiProvider: "ollama",
    ollamaUrl: "http://localhost:11434",
    ollamaModel: "llama3.1:8b",
    startMaximized: false,
    uiFontSize: 0,
    dailyWordGoal: 1000,
    typewriterMode: false,
    aiTimeoutSeconds: 120,
    aiTemperatureOverride: null,
    aiTopP: null,
    onboardingCompleted: true,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...overrides,
  };
}

/** A stand-in for the browser's FontFace: "bad" bytes fail to load. */
export class FakeFontFace {
  static created: FakeFontFace[] = [];
  constructor(
    readonly family: string,
    readonly source: ArrayBuffer,
  ) {
    FakeFontFace.created.push(this);
  }
  load(): Promise<FakeFontFace> {
    const text = new TextDecoder().decode(this.source);
    return text === "bad" ? Promise.reject(new Error("not a font")) : Promise.resolve(this);
  }
}

/** Installs FontFace and a document font set that jsdom lacks; returns the set. */
export function installFontSet(): Set<unknown> {
  const set = new Set<unknown>();
  FakeFontFace.created = [];
  (globalThis as unknown as { FontFace: unknown }).FontFace = FakeFontFace;
  Object.defineProperty(document, "fonts", { value: set, configurable: true });
  return set;
}

export const bytes = (text: string) => new TextEncoder().encode(text).buffer;
