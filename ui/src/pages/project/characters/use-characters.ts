// The Characters tab's data and actions, composed from their parts: the core (the cast, its links,
// the book and the open character, characters-core.ts), the saver wiring (use-character-saver.ts),
// the loading of each book (use-characters-load.ts), the open profile's edits (profile-editing.ts),
// the cast's other writes (character-actions.ts) and the links (link-actions.ts). Every operation
// object lasts the whole mount, so the list and the editor never redraw because one was made again.
import { useCallback, useMemo } from "react";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import type { CharacterProfile } from "../../../lib/character-template";
import { commitGroup, createCharacter, createNamed, deleteCharacter, reorder } from "./character-actions";
import { useCharactersCore } from "./characters-core";
import { removeLink, saveLink, type LinkInput } from "./link-actions";
import { editProfile, saveNow, selectCharacter, storeSection, toggleSection } from "./profile-editing";
import { useCharacterSaverWiring } from "./use-character-saver";
import { useCharactersLoad } from "./use-characters-load";

export function useCharacters(projectId: string) {
  const { core, groupText, ...state } = useCharactersCore(projectId);
  useCharacterSaverWiring(core, projectId);
  useCharactersLoad(core, projectId);

  const actions = useMemo(
    () => ({
      setGroupText: core.setGroupText,
      toggleSection: (key: string) => toggleSection(core, key),
      selectCharacter: (character: Character) => selectCharacter(core, character),
      editProfile: (change: (old: CharacterProfile) => CharacterProfile) => editProfile(core, change),
      saveNow: () => saveNow(core),
      deleteCharacter: (character: Character, confirmed: boolean) => deleteCharacter(core, character, confirmed),
      createNamed: (name: string) => createNamed(core, name),
      /** Stores a new character with this profile and opens it if `mayOpen` allows; null when it failed (`failure` shown). */
      createCharacter: (payload: CharacterProfile, failure: string, mayOpen?: () => boolean) => createCharacter(core, payload, failure, mayOpen),
      reorder: (orderedIds: string[]) => reorder(core, orderedIds),
      saveLink: (existing: CharacterRelationship | null, partnerId: string, input: LinkInput) => saveLink(core, existing, partnerId, input),
      removeLink: (relationship: CharacterRelationship) => removeLink(core, relationship),
      storeSection: (characterId: string, next: (old: CharacterProfile) => CharacterProfile) => storeSection(core, characterId, next),
      /** The book the tab shows now, for AI answers that must be dropped after a switch. */
      currentProjectId: () => core.projectRef.current,
      editingNow: () => core.editing.current,
    }),
    [core],
  );
  const commit = useCallback(() => commitGroup(core, groupText), [core, groupText]);

  const selected = state.characters.find((c) => c.id === state.selectedId) ?? null;
  return { ...state, ...actions, groupText, commitGroup: commit, selected };
}

export type CharactersState = ReturnType<typeof useCharacters>;
