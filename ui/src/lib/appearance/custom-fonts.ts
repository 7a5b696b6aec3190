// The writer's own fonts: every font file the core keeps is loaded into the page as a web font
// named "Tallowind-<family name>", and the editor font can name one of them.
import { callCommand } from "../../core/commands";
import type { CustomFont } from "../../core/records/custom-fonts";

const CUSTOM_PREFIX = "custom:";
const LOG_PREFIX = "[custom-fonts]";

/** The font's CSS family name: "Tallowind-" and the family name, white-space runs made "-". */
export function customFontFamily(font: CustomFont): string {
  return `Tallowind-${font.familyName.replace(/\s+/g, "-")}`;
}

/**
 * A family name as a single-quoted CSS string. Quotes and backslashes are escaped, and line
 * breaks written as code points, so a name like O'Neil still names its font.
 */
export function cssQuotedFamily(family: string): string {
  const escaped = family.replace(/[\\']/g, (c) => `\\${c}`).replace(/[\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `);
  return `'${escaped}'`;
}

/** The `editorFont` value that selects a custom font. */
export function customFontValue(font: CustomFont): string {
  return CUSTOM_PREFIX + font.fileName;
}

export function isCustomFontValue(value: string): boolean {
  return value.startsWith(CUSTOM_PREFIX);
}

/** The font file name of an `editorFont` value (the value without a leading "custom:"). */
export function customFontFileName(value: string): string {
  return isCustomFontValue(value) ? value.slice(CUSTOM_PREFIX.length) : value;
}

/** Makes the editor use a custom font, with serif as its fallback. */
export function applyCustomEditorFont(font: CustomFont): void {
  document.documentElement.style.setProperty("--editor-font", `${cssQuotedFamily(customFontFamily(font))}, serif`);
}

// Faces this page added to the document; a later load replaces them.
const loadedFaces: FontFace[] = [];
// Loads run one after another, so two overlapping loads never leave doubled faces.
let queue: Promise<unknown> = Promise.resolve();

async function loadAll(): Promise<CustomFont[]> {
  for (const face of loadedFaces.splice(0)) document.fonts.delete(face);
  let fonts: CustomFont[];
  try {
    fonts = await callCommand("list_custom_fonts");
  } catch (error) {
    console.warn(`${LOG_PREFIX} Failed to list custom fonts:`, error);
    return [];
  }
  for (const font of fonts) {
    try {
      const data = await callCommand("get_custom_font_data", { fileName: font.fileName });
      // The face takes the bare family name; only CSS values need it quoted.
      const face = new FontFace(customFontFamily(font), data);
      await face.load();
      document.fonts.add(face);
      loadedFaces.push(face);
    } catch (error) {
      console.warn(`${LOG_PREFIX} Skipping ${font.fileName}:`, error);
    }
  }
  return fonts;
}

/**
 * Loads every custom font as a web font, strictly one after another. Never fails: a failed listing
 * gives no fonts, and a font that cannot be loaded is skipped but stays in the returned list.
 */
export function loadCustomFonts(): Promise<CustomFont[]> {
  const run = queue.then(loadAll, loadAll);
  queue = run.catch(() => undefined);
  return run;
}
