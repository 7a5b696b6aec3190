// Restarting the application (after an update is installed or a move import is staged). What waits
// to be saved is saved first: the frame's restart ends the page without notice. Work registers for
// this with `onFlush` (core/transport.ts), which also runs before the application exits.
import { flushPendingSaves, invoke } from "../transport";

/** Registers work to save before a quit or restart; returns the way to unregister it. */
export { onFlush } from "../transport";

/** Saves what is pending, then asks the frame to restart. Rejects with the frame's text. */
export async function restartApp(): Promise<void> {
  await flushPendingSaves();
  await invoke("frame/process_restart");
}
