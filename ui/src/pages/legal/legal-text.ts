// What the two legal documents share: their line ends and the vendor's addresses.

/** Our web site, as the documents name it. */
export const VENDOR_SITE = "https://tallowind.app";
/** The host of the update service the program asks for new versions (the build's update endpoint). */
export const UPDATE_SERVICE_HOST = "updates.tallowind.app";

/** A document's text from its lines, with the CR LF line ends the documents are written with. */
export function legalText(lines: readonly string[]): string {
  return lines.join("\r\n");
}
