// Text bound for XML files (XHTML pages, DOCX parts): characters XML 1.0 does not allow are dropped
// before anything else, so a stray control character in a chapter never makes the file unreadable.

// The C0 controls but tab, line feed and carriage return; U+FFFE and U+FFFF; and surrogates
// without their partner. Matched without the `u` flag so lone surrogates are seen one by one.
// eslint-disable-next-line no-control-regex -- removing control characters is the point here
const XML_INVALID = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text without the characters XML 1.0 forbids. */
export function stripXmlInvalid(text: string): string {
  return text.replace(XML_INVALID, "");
}

/** Text for an XML element or attribute: cleaned, then &, <, > and " escaped. */
export function escapeXml(text: string): string {
  return stripXmlInvalid(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}
