// Problem reports: prepared mail messages to our support address, opened in the writer's own mail
// program. Nothing is sent by the application; the writer reviews, edits and sends the message.
import { getProviderConfig, providerDisplayName, type ProviderConfig } from "../ai/providers";
import { getVersion } from "../core/frame/app-version";
import { openUrl } from "../core/frame/opener";

export const CONTACT_ADDRESS = "support@tallowind.app";
/** A reported response is cut to this many characters (UTF-16 code units). */
export const REPORT_LIMIT = 900;
const CUT_MARKER = " [\u2026]";

export interface MailDraft {
  subject: string;
  body: string;
}

/**
 * Trims a response and cuts it to the report limit, ending a cut text with " […]". The cut never
 * falls between the two halves of a character outside the basic plane (an emoji), so the mail link
 * can always be encoded.
 */
export function clipReportText(text: string): string {
  const trimmed = text.trim();
  if (trimmed.length <= REPORT_LIMIT) return trimmed;
  let end = REPORT_LIMIT;
  const last = trimmed.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return trimmed.slice(0, end).trimEnd() + CUT_MARKER;
}

/** Replaces unpaired surrogates, which no encoding can carry, with U+FFFD. */
function wellFormed(text: string): string {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
}

/** "mailto:" link to the support address with the subject and body encoded as URI components. */
export function mailtoLink({ subject, body }: MailDraft): string {
  return (
    `mailto:${CONTACT_ADDRESS}?subject=${encodeURIComponent(wellFormed(subject))}` +
    `&body=${encodeURIComponent(wellFormed(body))}`
  );
}

export interface AiResponseReportFacts {
  where: string;
  response?: string;
  /** The provider configuration, or null when it could not be read. */
  provider: Pick<ProviderConfig, "id" | "model"> | null;
  /** The application's version, or null when it could not be read. */
  version: string | null;
}

export function buildAiResponseReport({ where, response, provider, version }: AiResponseReportFacts): MailDraft {
  const lines = [
    "What was wrong with this response?",
    "",
    "",
    "--- Details (edit or delete anything below before sending) ---",
    `Where: ${where}`,
    `AI app: ${provider ? providerDisplayName(provider.id) : "unknown"}`,
    `Model: ${provider?.model || "unknown"}`,
    `Tallowind version: ${version ?? "unknown"}`,
    "",
  ];
  if (response !== undefined && response.trim() !== "") {
    lines.push("The response:", clipReportText(response));
  } else {
    lines.push("Paste the response here if you can.");
  }
  return { subject: "Report an AI response", body: lines.join("\n") };
}

export function buildProblemReport({ version, userAgent }: { version: string | null; userAgent: string }): MailDraft {
  return {
    subject: "Tallowind Desktop Bug Report",
    body: [
      "",
      "",
      "--- Please describe the bug above this line ---",
      "",
      `App Version: ${version ?? "unknown"}`,
      `OS: ${userAgent}`,
    ].join("\n"),
  };
}

/**
 * Opens a prepared message reporting one AI response. Rejects when the mail link cannot be opened;
 * a version or settings read that fails only writes "unknown".
 */
export async function reportAiResponse(where: string, response?: string): Promise<void> {
  const [version, provider] = await Promise.all([
    getVersion().catch(() => null),
    getProviderConfig().catch(() => null),
  ]);
  await openUrl(mailtoLink(buildAiResponseReport({ where, response, provider, version })));
}

/** Opens the general problem report; a version that cannot be read is written as "unknown". */
export async function reportProblem(): Promise<void> {
  const version = await getVersion().catch(() => null);
  await openUrl(mailtoLink(buildProblemReport({ version, userAgent: navigator.userAgent })));
}
