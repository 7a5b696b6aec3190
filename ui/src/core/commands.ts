// The interface's one route to the core's named commands, typed by the command table generated
// from the core's declarations: a misspelt name, a missing or unknown argument key and the answer's
// record type are all caught by the type check. The layer neither logs, notifies, retries nor times
// out: each caller decides what to show.
import type { CommandTable, CommandWithoutArgs } from "./commands.generated";
import { invoke } from "./transport";

/** The snake_case name of a core command. */
export type CommandName = keyof CommandTable;
/** The camelCase arguments `command` reads. */
export type CommandArgs<C extends CommandName> = CommandTable[C]["args"];
/** What `command` resolves with. */
export type CommandAnswer<C extends CommandName> = CommandTable[C]["answer"];

/**
 * Calls a core command by its snake_case name with its camelCase arguments. Resolves with the
 * command's JSON value (raw bytes as an ArrayBuffer); rejects with the core's plain error text.
 */
export function callCommand<C extends CommandWithoutArgs>(command: C, args?: CommandArgs<C>): Promise<CommandAnswer<C>>;
export function callCommand<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandAnswer<C>>;
export function callCommand(command: CommandName, args: Record<string, unknown> = {}): Promise<unknown> {
  return invoke(command, args);
}

/** The page's end of a streaming command's channel (passed as a command argument). */
export { Channel } from "./transport";
/** Registers a save that must be sent before the application ends or restarts. */
export { onFlush } from "./transport";
