// Calling a command whose failure the writer should know of: the failure is logged with the
// core's answer and shown as a notice, so a screen does not repeat its own try / log / notify.
import { callCommand, type CommandAnswer, type CommandArgs, type CommandName } from "../core/commands";
import { errorText } from "../lib/error-text";
import { notify } from "./notifications";

/** What to say when the call fails. */
export interface FailureReport {
  /** What failed ("Failed to load projects"): logged with the failure, and the notice's text. */
  failure: string;
  /** Yes to add the core's text to the notice: "Failed to leave series: <text>". */
  withReason?: boolean;
  /** Yes to log the failure only, without a notice. */
  quiet?: boolean;
}

/** The answer of a call that worked, or that it failed (already logged and shown). */
export type CallOutcome<T> = { ok: true; answer: T } | { ok: false };

/** Calls `command`; on failure logs "<failure>:" with the rejection and, unless quiet, notifies. */
export async function callOrReport<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
  report: FailureReport,
): Promise<CallOutcome<CommandAnswer<C>>> {
  try {
    return { ok: true, answer: await callCommand(command, args) };
  } catch (error) {
    console.error(`${report.failure}:`, error);
    if (!report.quiet) notify.error(report.withReason ? `${report.failure}: ${errorText(error)}` : report.failure);
    return { ok: false };
  }
}
