// What the two legal documents share: their line ends and the vendor's addresses.

/** Our web site, as the documents name it. */
export const VENDOR_SITE = "https://tallowind.app";

/** A document's text from its lines, with the CR LF line ends the documents are written with. */
export function legalText(lines: readonly string[]): string {
  return lines.join("\r\n");
}
