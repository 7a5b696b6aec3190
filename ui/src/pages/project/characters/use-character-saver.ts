// The tab's wiring to `characterSaver`: what it reports about this book's characters (the open one
// shows "Saved", the list is read again; an autosave's failure is shown, a flush's only logged),
// and what waits sent when the tab is left or shows another book (the saver itself sends it before
// a quit or restart and when the page is hidden).
import { useEffect } from "react";
import { reportFailure } from "../../../components/call-or-report";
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
        // A saver event, not a call of this tab's: reported here, not by callOrReport.
        failed: (id, error, { byTimer, retry }) => {
          core.lastSaveError.current = error;
          if (!core.charactersRef.current.some((c) => c.id === id)) return;
          if (!byTimer) {
            reportFailure(error, { failure: "Flush-save failed", quiet: true });
            return;
          }
          if (core.editing.current.id === id) core.setStatus("idle");
          // The saver's own retries of a failed save are only logged: the failure was shown already.
          reportFailure(error, { failure: "Auto-save failed", notice: "Couldn't auto-save character", quiet: retry });
        },
      }),
    [core],
  );
  // Runs before the new book's loads start (React ends every effect before starting any again).
  useEffect(() => () => void characterSaver.flush(), [core, projectId]);
}
