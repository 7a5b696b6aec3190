// The cast's other writes: a new character, a delete, a group and a new order. Each reads the tab's
// state through the core's refs and reports its own failure through the shared call helper; what a
// failed write changed on screen (or dropped from the saver) is put back.
import { callOrReport } from "../../../components/call-or-report";
import type { Character } from "../../../core/records/characters";
import { emptyCharacterProfile, type CharacterProfile } from "../../../lib/character-template";
import { applyLocalOrder } from "./character-list";
import { characterSaver } from "./character-saver";
import type { CharactersCore } from "./characters-core";
import { selectCharacter } from "./profile-editing";

/**
 * Stores a new character with this profile and opens it when `mayOpen` still says so once it is
 * listed (an answer that arrives late must not swap the record the writer is working on); null when
 * it failed (`failure` shown).
 */
export async function createCharacter(
  core: CharactersCore,
  payload: CharacterProfile,
  failure: string,
  mayOpen: () => boolean = () => true,
): Promise<Character | null> {
  const forProject = core.projectRef.current;
  const created = await callOrReport("create_character", { input: { projectId: forProject, payload } }, { failure });
  if (!created.ok) return null;
  if (core.projectRef.current !== forProject) return created.answer;
  await core.reloadCharacters();
  if (mayOpen()) selectCharacter(core, created.answer);
  return created.answer;
}

/** A new character with only a name; true when it was stored. */
export async function createNamed(core: CharactersCore, name: string): Promise<boolean> {
  const payload = emptyCharacterProfile();
  payload.coreInfo.fullName = name.trim();
  return (await createCharacter(core, payload, "Failed to create character")) !== null;
}

export async function deleteCharacter(core: CharactersCore, character: Character, confirmed: boolean): Promise<void> {
  if (!confirmed) return;
  // A pending save of that character is dropped; it comes back if the delete fails.
  const pending = characterSaver.latest(character.id);
  characterSaver.forget(character.id);
  const deleted = await callOrReport("delete_character", { id: character.id }, { failure: "Failed to delete character" });
  if (!deleted.ok) {
    if (pending !== undefined && characterSaver.latest(character.id) === undefined) characterSaver.edit(character.id, pending);
    return;
  }
  core.sent.current.delete(character.id);
  if (core.editing.current.id === character.id) core.clearSelection();
  void core.reloadCharacters();
  void core.reloadRelationships();
}

/** Stores the group typed for the open character; a failure shows the stored one again. */
export async function commitGroup(core: CharactersCore, typed: string): Promise<void> {
  const id = core.editing.current.id;
  if (id === null) return;
  const stored = core.charactersRef.current.find((c) => c.id === id)?.groupName ?? "";
  const wanted = typed.trim();
  if (wanted === stored) return;
  const forProject = core.projectRef.current;
  const changed = await callOrReport("set_character_group", { id, groupName: wanted === "" ? null : wanted }, { failure: "Failed to update group" });
  if (!changed.ok) {
    if (core.editing.current.id === id) core.setGroupText(stored);
    return;
  }
  if (core.projectRef.current !== forProject) return;
  const answer = changed.answer;
  core.setCharacters((old) => core.withSentPayloads(old.map((c) => (c.id === id ? answer : c))));
  if (core.editing.current.id === id) core.setGroupText(answer.groupName ?? "");
}

/** Shows the new order at once and stores it; a failure reads the stored order again. */
export async function reorder(core: CharactersCore, orderedIds: string[]): Promise<void> {
  // An older list answer still on its way would undo the new order on screen.
  core.loadSeq.current += 1;
  core.setCharacters((old) => applyLocalOrder(old, orderedIds));
  const stored = await callOrReport("reorder_characters", { orderedIds }, { failure: "Failed to save the new order" });
  if (!stored.ok) void core.reloadCharacters();
}
