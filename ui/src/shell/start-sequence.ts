// The interface's start: read the settings into the cache, then apply the text size, load the
// custom fonts and apply the editor font. Nothing after a failed settings read runs.
import { callCommand } from "../core/commands";
import type { Settings } from "../core/records/settings";
import { setCachedSettings } from "../core/settings-cache";
import { loadCustomFonts } from "../lib/appearance/custom-fonts";
import { applyEditorFont } from "../lib/appearance/editor-fonts";
import { applyUiFontSize } from "../lib/appearance/ui-font-size";

/** Runs the start steps in order; rejects with the core's text when the settings cannot be read. */
export async function runStartSequence(): Promise<Settings> {
  const settings = await callCommand("get_settings");
  setCachedSettings(settings);
  applyUiFontSize(settings.uiFontSize);
  const fonts = await loadCustomFonts();
  applyEditorFont(settings.editorFont, fonts);
  return settings;
}

let started: Promise<Settings> | null = null;

/** The start of this page load: the sequence runs once, however often the root mounts. */
export function startOnce(): Promise<Settings> {
  started ??= runStartSequence();
  return started;
}

/** Forgets the start (tests only: a real page loads afresh instead). */
export function resetStartForTests(): void {
  started = null;
}
