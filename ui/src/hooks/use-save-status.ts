// The status an autosaving editor shows beside its fields: nothing, "Saving…", or "Saved" for two
// seconds unless something else happened meanwhile.
import { useCallback, useRef, useState } from "react";
import { SAVED_SHOWN_MS } from "../lib/saver";

export { SAVED_SHOWN_MS };

export type SaveStatus = "idle" | "saving" | "saved";

export function useSaveStatus() {
  const [status, setStatusState] = useState<SaveStatus>("idle");
  const seq = useRef(0);

  const setStatus = useCallback((next: SaveStatus) => {
    seq.current += 1;
    setStatusState(next);
  }, []);

  const markSaved = useCallback(() => {
    setStatus("saved");
    const shown = seq.current;
    setTimeout(() => {
      if (seq.current === shown) setStatus("idle");
    }, SAVED_SHOWN_MS);
  }, [setStatus]);

  return { status, setStatus, markSaved };
}
