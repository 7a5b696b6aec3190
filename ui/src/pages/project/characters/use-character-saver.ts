// The tab's wiring to `characterSaver`: what it reports about this book's characters (the open one
// shows "Saved", the list is read again; an autosave's failure is shown, a flush's only logged),
// and what waits sent when the tab is left or shows another book (the saver itself sends it before
// a quit or restart and when the page is hidden).
import { useEffect } from "react";
import { notify } from "../../../components/notifications";
import { characterSaver } from "./character-saver";
import type { CharactersCore } from "./characters-core";

export function useCharacterSaverWiring(core: CharactersCore, projectId: string): void {
  useEffect(
    () =>
      characterSaver.listen({
        saved: (id, payload) => {
          if (!core.charactersRef.current.some((c) => c.id === id)) return;
          core.sent.current.set(id, payload);
          if (core.editing.current.id === id) core.markSaved();
          void core.reloadCharacters();
        },
        // A saver event, not a call of this tab's: the shared call helper has no part in it.
        failed: (id, error, { byTimer }) => {
          core.lastSaveError.current = error;
          if (!core.charactersRef.current.some((c) => c.id === id)) return;
          if (!byTimer) {
            console.error("Flush-save failed:", error);
            return;
          }
          console.error("Auto-save failed:", error);
          if (core.editing.current.id === id) core.setStatus("idle");
          notify.error("Couldn't auto-save character");
        },
      }),
    [core],
  );
  // Runs before the new book's loads start (React ends every effect before starting any again).
  useEffect(() => () => void characterSaver.flush(), [core, projectId]);
}
