// The built-in editor fonts and the one CSS variable, "--editor-font", that carries the choice.
import type { CustomFont } from "../../core/records/custom-fonts";
import { applyCustomEditorFont, customFontFileName, isCustomFontValue } from "./custom-fonts";

export interface EditorFont {
  key: string;
  label: string;
  family: string;
}

export const EDITOR_FONTS: readonly EditorFont[] = [
  { key: "serif", label: "Serif (Default)", family: "Georgia, 'Times New Roman', serif" },
  { key: "sans-serif", label: "Sans Serif", family: "'Segoe UI', Arial, sans-serif" },
  { key: "monospace", label: "Monospace", family: "'Courier New', Consolas, monospace" },
  { key: "opendyslexic", label: "OpenDyslexic", family: "'OpenDyslexic', sans-serif" },
];

/** The font stack of each built-in `editorFont` value. */
export const editorFontStacks: Readonly<Record<string, string>> = Object.fromEntries(
  EDITOR_FONTS.map((font) => [font.key, font.family]),
);

const SERIF_STACK = editorFontStacks.serif;

/** The stack of a built-in value; the serif stack for a value not in the table. */
export function editorFontStack(value: string): string {
  return Object.hasOwn(editorFontStacks, value) ? editorFontStacks[value] : SERIF_STACK;
}

/**
 * Applies the `editorFont` setting: a listed custom font by its family, a built-in value by its
 * stack. An empty value, or a custom font that is no longer listed, leaves "--editor-font" unset.
 */
export function applyEditorFont(value: string | null | undefined, fonts: readonly CustomFont[]): void {
  if (!value) return;
  if (isCustomFontValue(value)) {
    const fileName = customFontFileName(value);
    const font = fonts.find((f) => f.fileName === fileName);
    if (font) applyCustomEditorFont(font);
    return;
  }
  document.documentElement.style.setProperty("--editor-font", editorFontStack(value));
}
