// Restarting the application (after an update is installed or a move import is staged). Everything
// that waits to be saved is saved first: the frame's restart ends the page without notice.
import { invoke } from "./host";

type Flusher = () => Promise<void> | void;
const flushers = new Set<Flusher>();

/** Registers work that must finish before a restart (an autosave not yet sent); returns its remover. */
export function onBeforeRestart(flusher: Flusher): () => void {
  flushers.add(flusher);
  return () => flushers.delete(flusher);
}

/** Runs every registered flusher; a failing one does not hold the others back. */
export async function flushPendingSaves(): Promise<void> {
  await Promise.allSettled([...flushers].map(async (flush) => flush()));
}

/** Saves what is pending, then asks the frame to restart. Rejects with the frame's text. */
export async function restartApp(): Promise<void> {
  await flushPendingSaves();
  await invoke("frame/process_restart");
}
