// The Draft tab's saving of node text, through the one screen saver (lib/saver): every unsaved text
// is held per node until the core has it, an edit schedules a save 1 second later bound to its node
// and its text, saves run in order and the newest text wins. The saver outlives the tab, so a tab
// built again while a save waits or runs shows the text last typed.
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import { createScreenSaver, type SaveStatus } from "../../../lib/saver";

export type { SaveStatus };
export const AUTOSAVE_DELAY_MS = 1000;

export const draftSaver = createScreenSaver<string>({
  delayMs: AUTOSAVE_DELAY_MS,
  write: async (id, content) => {
    try {
      return await callCommand("update_chapter", { id, input: { content } });
    } catch (error) {
      // Logged here; the tab's listener shows one notice per streak of failures.
      reportFailure(error, { failure: "Failed to save", quiet: true });
      throw error;
    }
  },
});
