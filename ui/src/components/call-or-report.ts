// The one failure path of the interface: a failure the writer should know of is logged with its
// cause and shown as a notice from here, so no screen repeats its own try / log / notify.
// `callOrReport` wraps a bridge command; `reportFailure` is for the failures that are not one
// command's (an AI stream, a frame operation, a reply that would not parse) and is what
// `callOrReport` itself uses.
import { callCommand, type CommandAnswer, type CommandArgs, type CommandName } from "../core/commands";
import { errorText } from "../lib/error-text";
import { notify, type NoticeOptions } from "./notifications";

/** What to say when a call fails. */
export interface FailureReport {
  /** What failed ("Failed to load projects"): logged with the failure, and the notice's text. */
  failure: string;
  /** Yes to add the failure's own text to the notice: "Failed to leave series: <text>". */
  withReason?: boolean;
  /** Yes to log the failure only, without a notice. */
  quiet?: boolean;
  /**
   * No to show the notice without logging: for a failure the notice tells in full and that is no
   * fault of the program (a file that is not a font, a clipboard that refused), which the page's
   * error log must not count.
   */
  logged?: boolean;
  /**
   * The notice's text where it is not the logged failure (the log keeps `failure`): a text, or
   * one read from the failure (an AI failure's own notice, the core's text alone).
   */
  notice?: string | ((error: unknown) => string);
  /** How the notice shows (a description, an id that keeps one notice per kind of failure). */
  options?: NoticeOptions;
}

/** The answer of a call that worked, or that it failed (already logged and shown). */
export type CallOutcome<T> = { ok: true; answer: T } | { ok: false };

/** Logs "<failure>:" with `error` (unless not logged) and, unless quiet, shows the notice. */
export function reportFailure(error: unknown, report: FailureReport): void {
  if (report.logged !== false) console.error(`${report.failure}:`, error);
  if (report.quiet) return;
  const text = typeof report.notice === "function" ? report.notice(error) : (report.notice ?? report.failure);
  const shown = report.withReason ? `${text}: ${errorText(error)}` : text;
  // Options only when given: a notice without them is raised exactly as a screen's own would be.
  if (report.options) notify.error(shown, report.options);
  else notify.error(shown);
}

/** Calls `command`; on failure reports it (see `reportFailure`). */
export async function callOrReport<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
  report: FailureReport,
): Promise<CallOutcome<CommandAnswer<C>>> {
  try {
    return { ok: true, answer: await callCommand(command, args) };
  } catch (error) {
    reportFailure(error, report);
    return { ok: false };
  }
}
