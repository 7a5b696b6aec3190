// The saver of the profiles typed in the Characters tab. It lives for the page's whole life, not per
// mounted tab: a tab built again while a save waits shows the profile last typed, and what waits is
// sent on leaving, page hide and quit.
import { callCommand } from "../../../core/commands";
import type { CharacterProfile } from "../../../lib/character-template";
import { createScreenSaver } from "../../../lib/saver";

export const AUTOSAVE_DELAY_MS = 1000;

/** The profiles typed in the tab, one record per character id. */
export const characterSaver = createScreenSaver<CharacterProfile>({
  delayMs: AUTOSAVE_DELAY_MS,
  write: (id, payload) => callCommand("update_character", { id, payload }),
});
