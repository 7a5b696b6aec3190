// The fonts a PDF carries when its text goes beyond what the PDF's built-in Helvetica can show:
// DejaVu Sans (Debian's fonts-dejavu-core and fonts-dejavu-extra, licence in fonts/LICENSE), which
// covers Latin, Greek, Cyrillic, Hebrew and many symbols. The files are separate assets fetched
// only when such a PDF is written, so neither the first page nor the Exports tab loads them.
import boldUrl from "./fonts/DejaVuSans-Bold.ttf?url";
import italicUrl from "./fonts/DejaVuSans-Oblique.ttf?url";
import normalUrl from "./fonts/DejaVuSans.ttf?url";

export interface PdfFontFiles {
  normal: Uint8Array;
  bold: Uint8Array;
  italic: Uint8Array;
}

export type PdfFontLoader = () => Promise<PdfFontFiles>;

/** The family name the embedded fonts are registered under. */
export const PDF_FONT_FAMILY = "DejaVuSans";

// Helvetica's encoding in the PDF (WinAnsi): ASCII, Latin-1 and these characters at 0x80 to 0x9F.
const WIN_ANSI_EXTRA = new Set("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");

/** Whether Helvetica can show the character. */
export function helveticaShows(char: string): boolean {
  const code = char.codePointAt(0)!;
  return (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff) || WIN_ANSI_EXTRA.has(char);
}

async function fetchBytes(url: string): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`The PDF font ${url} could not be loaded (${response.status}).`);
  return new Uint8Array(await response.arrayBuffer());
}

let fetched: Promise<PdfFontFiles> | null = null;

/** The bundled fonts, fetched from the interface's assets once; a failed fetch is tried again. */
export const fetchPdfFonts: PdfFontLoader = () => {
  fetched ??= Promise.all([fetchBytes(normalUrl), fetchBytes(boldUrl), fetchBytes(italicUrl)]).then(
    ([normal, bold, italic]) => ({ normal, bold, italic }),
    (error: unknown) => {
      fetched = null;
      throw error;
    },
  );
  return fetched;
};
