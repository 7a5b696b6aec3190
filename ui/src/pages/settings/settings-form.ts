// The settings page's values as the writer edits them, and the pure rules around them: reading them
// from the stored record, telling whether they differ from what was saved, switching the provider,
// reading the typed numbers and writing the record's update.
import { DEFAULT_PROVIDER_MODEL, DEFAULT_PROVIDER_URL, normalizeProviderId, type ModelProfile, type ProviderId } from "../../ai";
import type { Settings } from "../../core/records/settings";
import type { CommandArgs } from "../../core/commands";
import { isAutoUiFontSize, UI_FONT_SIZE_MAX, UI_FONT_SIZE_MIN } from "../../lib/appearance/ui-font-size";

/** The fields of a settings update. */
export type SettingsUpdates = CommandArgs<"update_settings">["updates"];

/** Everything Save stores, as the page holds it (the interface size is saved on its own). */
export interface SettingsForm {
  provider: ProviderId;
  address: string;
  model: string;
  startMaximized: boolean;
  editorFont: string;
  dailyGoal: number;
  typewriter: boolean;
  timeoutSeconds: number;
  temperatureText: string;
  topPText: string;
}

/** The values before the first load has ended. */
export const INITIAL_FORM: SettingsForm = {
  provider: "ollama",
  address: "",
  model: "",
  startMaximized: true,
  editorFont: "serif",
  dailyGoal: 0,
  typewriter: false,
  timeoutSeconds: 0,
  temperatureText: "",
  topPText: "",
};

/** A stored override as the field shows it: the number when it is above 0, else nothing. */
export function overrideText(value: number | null | undefined): string {
  return typeof value === "number" && value > 0 ? String(value) : "";
}

export function formFromSettings(settings: Settings): SettingsForm {
  return {
    provider: normalizeProviderId(settings.defaultAiProvider),
    address: settings.ollamaUrl,
    model: settings.ollamaModel,
    startMaximized: settings.startMaximized,
    editorFont: settings.editorFont || "serif",
    dailyGoal: settings.dailyWordGoal ?? 0,
    typewriter: settings.typewriterMode ?? false,
    timeoutSeconds: settings.aiTimeoutSeconds ?? 0,
    temperatureText: overrideText(settings.aiTemperatureOverride),
    topPText: overrideText(settings.aiTopP),
  };
}

/** The text that stands for the saved values; compared as plain text, so an added space counts. */
export function snapshotOf(form: SettingsForm): string {
  return JSON.stringify([
    form.provider,
    form.address,
    form.model,
    form.startMaximized,
    form.editorFont,
    form.dailyGoal,
    form.typewriter,
    form.timeoutSeconds,
    form.temperatureText,
    form.topPText,
  ]);
}

/** Whether the page holds values that were never saved; never before a load succeeded. */
export function hasUnsavedChanges(snapshot: string | null, form: SettingsForm): boolean {
  return snapshot !== null && snapshot !== snapshotOf(form);
}

/** Whether an address is one a provider brings along (or none at all), not the writer's own. */
export function isDefaultAddress(address: string): boolean {
  return address === "" || Object.values(DEFAULT_PROVIDER_URL).includes(address);
}

/**
 * The values after choosing another provider: an empty or default address (and with it the model)
 * moves to the new provider's defaults; an address of the writer's own keeps both.
 */
export function switchProvider(form: SettingsForm, provider: ProviderId): SettingsForm {
  if (!isDefaultAddress(form.address)) return { ...form, provider };
  return { ...form, provider, address: DEFAULT_PROVIDER_URL[provider], model: DEFAULT_PROVIDER_MODEL[provider] };
}

/** The ranges the two sampling overrides take, as the settings page offers them. */
export const TEMPERATURE_RANGE = { min: 0.1, max: 1.5 } as const;
export const TOP_P_RANGE = { min: 0.1, max: 1 } as const;

/** "0.1 – 1.5": a sampling range with one decimal. */
export function rangeText(range: { min: number; max: number }): string {
  return `${range.min.toFixed(1)} \u2013 ${range.max.toFixed(1)}`;
}

/** The daily goal of a typed text: the whole number it starts with, 0 when none, never below 0. */
export function parseDailyGoal(text: string): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/** A sampling override of a typed text: blank is 0 (no override), else the number it reads as; never NaN. */
export function parseOverride(text: string): number {
  if (text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** The update Save sends: the eleven fields, in this order. */
export function settingsUpdates(form: SettingsForm, uiFontSize: number): SettingsUpdates {
  return {
    defaultAiProvider: form.provider,
    ollamaUrl: form.address.trim(),
    ollamaModel: form.model.trim(),
    startMaximized: form.startMaximized,
    uiFontSize,
    editorFont: form.editorFont,
    dailyWordGoal: form.dailyGoal,
    typewriterMode: form.typewriter,
    aiTimeoutSeconds: form.timeoutSeconds,
    aiTemperatureOverride: parseOverride(form.temperatureText),
    aiTopP: parseOverride(form.topPText),
  };
}

/**
 * The size after "-" (step -1) or "+" (step 1): from the fixed size, or while automatic from the
 * size the automatic rule gives now, kept between the smallest and largest fixed size.
 */
export function steppedUiFontSize(size: number, step: 1 | -1, automaticSize: number): number {
  const base = isAutoUiFontSize(size) ? automaticSize : size;
  return Math.min(UI_FONT_SIZE_MAX, Math.max(UI_FONT_SIZE_MIN, base + step));
}

export function uiFontSizeLabel(size: number): string {
  return isAutoUiFontSize(size) ? "Auto" : `${size}px`;
}

/** "3 models available", "1 model available". */
export function modelCountText(count: number): string {
  return `${count} model${count === 1 ? "" : "s"} available`;
}

/** The detected profile's four lines, numbers grouped as the writer's locale writes them. */
export function profileLines(profile: ModelProfile, locale?: string): string[] {
  const tier = profile.tier.charAt(0).toUpperCase() + profile.tier.slice(1);
  const params = profile.parametersBillion > 0 ? ` (~${profile.parametersBillion}B params)` : "";
  const [chapterLow, chapterHigh] = profile.chapterWordTarget;
  const [sceneLow, sceneHigh] = profile.sceneWordTarget;
  return [
    `Detected: ${tier} model${params}`,
    `Context window: ${profile.contextTokens.toLocaleString(locale)} tokens`,
    `Chapter target: ${chapterLow}-${chapterHigh} words | Scene target: ${sceneLow}-${sceneHigh} words`,
    `Chat history: ${profile.chatHistoryDepth} messages | Context budget: ${profile.chatContextBudget.toLocaleString(locale)} chars`,
  ];
}
