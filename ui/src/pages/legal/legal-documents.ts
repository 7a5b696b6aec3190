// The built-in legal documents by their address key ("/legal/<key>").
import { PRIVACY_POLICY } from "./privacy-policy";
import { TERMS_OF_SERVICE } from "./terms-of-service";

export type LegalDocumentKey = "terms" | "privacy";

export const legalDocuments: ReadonlyMap<string, string> = new Map<LegalDocumentKey, string>([
  ["terms", TERMS_OF_SERVICE],
  ["privacy", PRIVACY_POLICY],
]);

/**
 * The document of an address key, compared exactly. A map holds only its own keys, so names such as
 * "constructor" or "__proto__" find nothing.
 */
export function findLegalDocument(key: string | undefined): string | null {
  return key === undefined ? null : (legalDocuments.get(key) ?? null);
}
