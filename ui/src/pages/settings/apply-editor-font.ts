// The settings page's editor-font preview: unlike the start, it always sets a font, falling back to
// serif for a value it does not know or a custom font that is not listed.
import type { CustomFont } from "../../core/records/custom-fonts";
import { applyCustomEditorFont, customFontFileName, isCustomFontValue } from "../../lib/appearance/custom-fonts";
import { editorFontStack } from "../../lib/appearance/editor-fonts";

/** Sets "--editor-font" for an `editorFont` value: a listed custom font, else its built-in stack or serif's. */
export function applyEditorFont(value: string, fonts: readonly CustomFont[] = []): void {
  if (isCustomFontValue(value)) {
    const fileName = customFontFileName(value);
    const font = fonts.find((f) => f.fileName === fileName);
    if (font) {
      applyCustomEditorFont(font);
      return;
    }
  }
  document.documentElement.style.setProperty("--editor-font", editorFontStack(value));
}
