// The tab's wiring to its saver (draft-saver.ts, the shared screen saver): the status shown, saved
// texts put into the node list, the milestone check after a save by the timer, the first failure
// reported, and what is unsaved sent when the tab is left (the saver itself sends it before a quit
// or restart and when the page is hidden).
import { useEffect } from "react";
import { notify } from "../../../components/notifications";
import type { DraftCore } from "./draft-core";

export function useDraftSaverWiring(core: DraftCore, savedByTimer: (id: string, content: string) => unknown): void {
  const { saver, live, nodesRef, patchContent } = core;
  const setSaveStatus = live.saveStatus.set;
  useEffect(
    () =>
      saver.listen({
        status: setSaveStatus,
        saved: (id, content, _answer, byTimer) => {
          // A save of a node of the book left behind changes nothing here.
          if (!nodesRef.current.some((n) => n.id === id)) return;
          patchContent(id, content);
          if (byTimer) void savedByTimer(id, content);
        },
        failed: (_id, _error, { first }) => {
          if (first) notify.error("Failed to save");
        },
      }),
    [saver, setSaveStatus, nodesRef, patchContent, savedByTimer],
  );
  // The status shown starts from the saver's own.
  useEffect(() => {
    setSaveStatus(saver.currentStatus());
    return () => void saver.flush();
  }, [saver, setSaveStatus]);
}
