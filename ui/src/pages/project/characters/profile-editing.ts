// The open character's profile: opening one, typing into it, "Save Now", and storing a profile in
// which the AI replaced one section. A pending save goes to the character it was typed for before
// another is shown.
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { Character } from "../../../core/records/characters";
import { normalizeCharacterProfile, type CharacterProfile } from "../../../lib/character-template";
import { characterSaver } from "./character-saver";
import { firstOpenSections, type CharactersCore } from "./characters-core";

/** Opens a character in the editor; a pending save of the one open before is sent first. */
export function selectCharacter(core: CharactersCore, character: Character): void {
  const current = core.editing.current;
  if (current.id !== null && characterSaver.latest(current.id) !== undefined) {
    void characterSaver.flush(current.id);
    // The open character clicked again: its pending edits were just sent and stay on screen.
    if (current.id === character.id) return;
  }
  const payload = characterSaver.latest(character.id) ?? core.sent.current.get(character.id) ?? character.payload;
  core.showProfile(character.id, normalizeCharacterProfile(payload));
  core.setSelectedId(character.id);
  core.setGroupText(character.groupName ?? "");
  core.setOpenSections(firstOpenSections());
  core.setStatus("idle");
}

/** Applies an edit to the open profile and restarts the autosave. */
export function editProfile(core: CharactersCore, change: (old: CharacterProfile) => CharacterProfile): void {
  const { id, profile: old } = core.editing.current;
  if (id === null) return;
  const next = change(old);
  core.showProfile(id, next);
  core.setStatus("saving");
  characterSaver.edit(id, next);
}

/** "Save Now": the open profile is stored at once and the list read again. */
export async function saveNow(core: CharactersCore): Promise<void> {
  const { id, profile: current } = core.editing.current;
  if (id === null) return;
  const forProject = core.projectRef.current;
  core.setSavingNow(true);
  core.setStatus("saving");
  // The write goes through the saver (in order with the autosaves), which answers false on a
  // failure; the failure itself arrived as the saver's event (kept in lastSaveError).
  try {
    if (!(await characterSaver.write(id, current))) throw core.lastSaveError.current;
    await core.reloadCharacters();
    if (core.projectRef.current === forProject) core.markSaved();
  } catch (error) {
    if (core.projectRef.current === forProject) core.setStatus("idle");
    reportFailure(error, { failure: "Failed to save character" });
  } finally {
    core.setSavingNow(false);
  }
}

/**
 * Stores a profile in which one section was replaced, for the character it was made for. The
 * editor shows it only once it is stored; a failure leaves the editor as it was and rejects.
 */
export async function storeSection(core: CharactersCore, characterId: string, next: (old: CharacterProfile) => CharacterProfile): Promise<void> {
  const { editing } = core;
  if (editing.current.id !== characterId) throw new Error("Another character is open");
  // The proposal carries the pending edits; it is sent after the saves already asked for, and
  // is not kept for a retry when it fails (the pending edits are).
  const pending = characterSaver.latest(characterId);
  characterSaver.forget(characterId);
  const before = editing.current.profile;
  const proposal = next(before);
  try {
    await characterSaver.queue(() => callCommand("update_character", { id: characterId, payload: proposal }));
    core.sent.current.set(characterId, proposal);
  } catch (error) {
    if (pending !== undefined && characterSaver.latest(characterId) === undefined) characterSaver.edit(characterId, pending);
    throw error;
  }
  if (editing.current.id === characterId) {
    const typedMeanwhile = editing.current.profile !== before;
    // Edits typed meanwhile are kept (and saved again): only the section comes from the proposal.
    const shown = typedMeanwhile ? next(editing.current.profile) : proposal;
    core.showProfile(characterId, shown);
    if (typedMeanwhile) characterSaver.edit(characterId, shown);
  }
  void core.reloadCharacters();
}

/** Opens or closes one of the editor's sections. */
export function toggleSection(core: CharactersCore, key: string): void {
  core.setOpenSections((old) => {
    const next = new Set(old);
    if (next.has(key)) next.delete(key);
    else next.add(key);
    return next;
  });
}
