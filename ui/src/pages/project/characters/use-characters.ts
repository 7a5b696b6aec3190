// The Characters tab's data and actions: the cast, its links and the book, the character being
// edited with its autosave, and every write. Each load and save is tied to the book it was started
// for: an answer for a book the writer has left is dropped, and a pending save goes to the
// character it was typed for before anything else is shown. Profiles are saved through the one
// screen saver, which outlives the tab: a tab built again while a save waits shows the profile
// last typed, and what waits is sent on leaving, page hide and quit.
import { useCallback, useEffect, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import type { Project } from "../../../core/records/projects";
import { emptyCharacterProfile, normalizeCharacterProfile, type CharacterProfile } from "../../../lib/character-template";
import { linkFailureText } from "../../../lib/relationships";
import { applyLocalOrder, listName } from "./character-list";
import { useSaveStatus } from "../../../hooks/use-save-status";
import { createScreenSaver } from "../../../lib/saver";

export const AUTOSAVE_DELAY_MS = 1000;

/** The profiles typed in the tab, one record per character id. */
export const characterSaver = createScreenSaver<CharacterProfile>({
  delayMs: AUTOSAVE_DELAY_MS,
  write: (id, payload) => callCommand("update_character", { id, payload }),
});


export interface LinkInput {
  type: string;
  description: string;
  dynamics: string;
  history: string;
}

interface Editing {
  id: string | null;
  profile: CharacterProfile;
}

export function useCharacters(projectId: string) {
  const [characters, setCharactersState] = useState<Character[]>([]);
  const [relationships, setRelationships] = useState<CharacterRelationship[]>([]);
  const [project, setProject] = useState<Project | null>(null);
  const [loading, setLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [profile, setProfile] = useState<CharacterProfile>(emptyCharacterProfile);
  const [groupText, setGroupText] = useState("");
  const { status, setStatus, markSaved } = useSaveStatus();
  const [savingNow, setSavingNow] = useState(false);
  const [openSections, setOpenSections] = useState<ReadonlySet<string>>(() => new Set(["coreInfo"]));

  // The book the tab shows now; every answer checks it before it is used.
  const projectRef = useRef(projectId);
  const editing = useRef<Editing>({ id: null, profile: emptyCharacterProfile() });
  const charactersRef = useRef<Character[]>([]);
  // The profiles stored from this tab: a list answer read before a save arrived never shows an older one.
  const sent = useRef(new Map<string, CharacterProfile>());
  const loadSeq = useRef(0);
  const lastSaveError = useRef<unknown>(null);

  const setCharacters = useCallback((next: Character[] | ((old: Character[]) => Character[])) => {
    const value = typeof next === "function" ? next(charactersRef.current) : next;
    charactersRef.current = value;
    setCharactersState(value);
  }, []);

  // A profile not yet stored is shown as typed: a list never shows an older one.
  const withSentPayloads = useCallback(
    (list: Character[]) =>
      list.map((c) => {
        const typed = characterSaver.latest(c.id) ?? sent.current.get(c.id);
        return typed === undefined ? c : { ...c, payload: typed };
      }),
    [],
  );

  const reloadCharacters = useCallback(async () => {
    const forProject = projectRef.current;
    const seq = ++loadSeq.current;
    try {
      // Read once the saves on their way have ended, so the list holds them.
      await characterSaver.settled();
      const list = await callCommand("list_characters", { projectId: forProject });
      if (projectRef.current === forProject && loadSeq.current === seq) setCharacters(withSentPayloads(list));
    } catch (error) {
      if (projectRef.current !== forProject) return;
      console.error("Failed to load characters:", error);
      notify.error("Failed to load characters");
    }
  }, [setCharacters, withSentPayloads]);

  const reloadRelationships = useCallback(async () => {
    const forProject = projectRef.current;
    try {
      const list = await callCommand("list_relationships", { projectId: forProject });
      if (projectRef.current === forProject) setRelationships(list);
    } catch (error) {
      if (projectRef.current === forProject) console.error("Failed to load relationships:", error);
    }
  }, []);

  // What the saver reports about this book's characters: the open one shows "Saved", the list is
  // read again; an autosave's failure is shown, a flush's only logged.
  useEffect(
    () =>
      characterSaver.listen({
        saved: (id, payload) => {
          if (!charactersRef.current.some((c) => c.id === id)) return;
          sent.current.set(id, payload);
          if (editing.current.id === id) markSaved();
          void reloadCharacters();
        },
        failed: (id, error, { byTimer }) => {
          lastSaveError.current = error;
          if (!charactersRef.current.some((c) => c.id === id)) return;
          if (!byTimer) {
            console.error("Flush-save failed:", error);
            return;
          }
          console.error("Auto-save failed:", error);
          if (editing.current.id === id) setStatus("idle");
          notify.error("Couldn't auto-save character");
        },
      }),
    [markSaved, reloadCharacters, setStatus],
  );

  const clearSelection = useCallback(() => {
    editing.current = { id: null, profile: emptyCharacterProfile() };
    setSelectedId(null);
    setProfile(editing.current.profile);
    setGroupText("");
    setStatus("idle");
  }, [setStatus]);

  // A new book (and the first showing): the old book's pending save goes out, then all starts afresh.
  useEffect(() => {
    projectRef.current = projectId;
    sent.current = new Map();
    setCharacters([]);
    setRelationships([]);
    setProject(null);
    setLoading(true);
    clearSelection();
    setOpenSections(new Set(["coreInfo"]));
    const forProject = projectId;
    void reloadCharacters().finally(() => {
      if (projectRef.current === forProject) setLoading(false);
    });
    void reloadRelationships();
    callCommand("get_project", { id: forProject }).then(
      (record) => {
        if (projectRef.current === forProject) setProject(record);
      },
      (error: unknown) => {
        if (projectRef.current === forProject) console.error("Failed to load project:", error);
      },
    );
    return () => {
      void characterSaver.flush();
    };
  }, [projectId, clearSelection, reloadCharacters, reloadRelationships, setCharacters]);

  /** Opens a character in the editor; a pending save of the one open before is sent first. */
  const selectCharacter = useCallback(
    (character: Character) => {
      const current = editing.current;
      if (current.id !== null && characterSaver.latest(current.id) !== undefined) {
        void characterSaver.flush(current.id);
        // The open character clicked again: its pending edits were just sent and stay on screen.
        if (current.id === character.id) return;
      }
      const payload = characterSaver.latest(character.id) ?? sent.current.get(character.id) ?? character.payload;
      editing.current = { id: character.id, profile: normalizeCharacterProfile(payload) };
      setSelectedId(character.id);
      setProfile(editing.current.profile);
      setGroupText(character.groupName ?? "");
      setOpenSections(new Set(["coreInfo"]));
      setStatus("idle");
    },
    [setStatus],
  );

  /** Applies an edit to the open profile and restarts the autosave. */
  const editProfile = useCallback(
    (change: (old: CharacterProfile) => CharacterProfile) => {
      const { id, profile: old } = editing.current;
      if (id === null) return;
      const next = change(old);
      editing.current = { id, profile: next };
      setProfile(next);
      setStatus("saving");
      characterSaver.edit(id, next);
    },
    [setStatus],
  );

  const saveNow = useCallback(async () => {
    const { id, profile: current } = editing.current;
    if (id === null) return;
    const forProject = projectRef.current;
    setSavingNow(true);
    setStatus("saving");
    try {
      if (!(await characterSaver.write(id, current))) throw lastSaveError.current;
      await reloadCharacters();
      if (projectRef.current === forProject) markSaved();
    } catch (error) {
      console.error("Failed to save character:", error);
      if (projectRef.current === forProject) setStatus("idle");
      notify.error("Failed to save character");
    } finally {
      setSavingNow(false);
    }
  }, [markSaved, reloadCharacters, setStatus]);

  const deleteCharacter = useCallback(
    async (character: Character, confirmed: boolean) => {
      if (!confirmed) return;
      // A pending save of that character is dropped; it comes back if the delete fails.
      const pending = characterSaver.latest(character.id);
      characterSaver.forget(character.id);
      try {
        await callCommand("delete_character", { id: character.id });
        sent.current.delete(character.id);
        if (editing.current.id === character.id) clearSelection();
        void reloadCharacters();
        void reloadRelationships();
      } catch (error) {
        console.error("Failed to delete character:", error);
        notify.error("Failed to delete character");
        if (pending !== undefined && characterSaver.latest(character.id) === undefined) characterSaver.edit(character.id, pending);
      }
    },
    [clearSelection, reloadCharacters, reloadRelationships],
  );

  /** Stores a new character with this profile and opens it; false when it failed. */
  const createCharacter = useCallback(
    async (payload: CharacterProfile): Promise<Character | null> => {
      const forProject = projectRef.current;
      const created = await callCommand("create_character", { input: { projectId: forProject, payload } });
      if (projectRef.current !== forProject) return created;
      await reloadCharacters();
      selectCharacter(created);
      return created;
    },
    [reloadCharacters, selectCharacter],
  );

  const createNamed = useCallback(
    async (name: string) => {
      const payload = emptyCharacterProfile();
      payload.coreInfo.fullName = name.trim();
      try {
        await createCharacter(payload);
        return true;
      } catch (error) {
        console.error("Failed to create character:", error);
        notify.error("Failed to create character");
        return false;
      }
    },
    [createCharacter],
  );

  const commitGroup = useCallback(async () => {
    const id = editing.current.id;
    if (id === null) return;
    const character = charactersRef.current.find((c) => c.id === id);
    const stored = character?.groupName ?? "";
    const wanted = groupText.trim();
    if (wanted === stored) return;
    const forProject = projectRef.current;
    try {
      const answer = await callCommand("set_character_group", { id, groupName: wanted === "" ? null : wanted });
      if (projectRef.current !== forProject) return;
      setCharacters((old) => withSentPayloads(old.map((c) => (c.id === id ? answer : c))));
      if (editing.current.id === id) setGroupText(answer.groupName ?? "");
    } catch (error) {
      console.error("Failed to set character group:", error);
      notify.error("Failed to update group");
      if (editing.current.id === id) setGroupText(stored);
    }
  }, [groupText, setCharacters, withSentPayloads]);

  const reorder = useCallback(
    async (orderedIds: string[]) => {
      // An older list answer still on its way would undo the new order on screen.
      loadSeq.current += 1;
      setCharacters((old) => applyLocalOrder(old, orderedIds));
      try {
        await callCommand("reorder_characters", { orderedIds });
      } catch (error) {
        console.error("Failed to persist character order:", error);
        notify.error("Failed to save the new order");
        void reloadCharacters();
      }
    },
    [reloadCharacters, setCharacters],
  );

  /** Stores a new link or changes one; true when it was stored. */
  const saveLink = useCallback(
    async (existing: CharacterRelationship | null, partnerId: string, input: LinkInput) => {
      const id = editing.current.id;
      if (id === null) return false;
      const forProject = projectRef.current;
      const texts = { description: input.description.trim(), dynamics: input.dynamics.trim(), history: input.history.trim() };
      try {
        if (existing) {
          const answer = await callCommand("update_relationship", { id: existing.id, input: { type: input.type, ...texts } });
          if (projectRef.current === forProject) setRelationships((old) => old.map((r) => (r.id === answer.id ? answer : r)));
          notify.success("Relationship updated");
        } else {
          const answer = await callCommand("create_relationship", {
            input: { projectId: forProject, characterId1: id, characterId2: partnerId, type: input.type, ...texts },
          });
          if (projectRef.current === forProject) setRelationships((old) => [...old, answer]);
          notify.success("Relationship added");
        }
        return true;
      } catch (error) {
        console.error("Failed to save relationship:", error);
        notify.error(linkFailureText(error));
        return false;
      }
    },
    [],
  );

  const removeLink = useCallback(async (relationship: CharacterRelationship) => {
    const forProject = projectRef.current;
    try {
      await callCommand("delete_relationship", { id: relationship.id });
      if (projectRef.current === forProject) setRelationships((old) => old.filter((r) => r.id !== relationship.id));
      notify.success("Relationship removed");
    } catch (error) {
      console.error("Failed to delete relationship:", error);
      notify.error("Failed to remove relationship");
    }
  }, []);

  /**
   * Stores a profile in which one section was replaced, for the character it was made for. The
   * editor shows it only once it is stored; a failure leaves the editor as it was.
   */
  const storeSection = useCallback(
    async (characterId: string, next: (old: CharacterProfile) => CharacterProfile) => {
      if (editing.current.id !== characterId) throw new Error("Another character is open");
      // The proposal carries the pending edits; it is sent after the saves already asked for, and
      // is not kept for a retry when it fails (the pending edits are).
      const pending = characterSaver.latest(characterId);
      characterSaver.forget(characterId);
      const before = editing.current.profile;
      const proposal = next(before);
      try {
        await characterSaver.queue(() => callCommand("update_character", { id: characterId, payload: proposal }));
        sent.current.set(characterId, proposal);
      } catch (error) {
        if (pending !== undefined && characterSaver.latest(characterId) === undefined) characterSaver.edit(characterId, pending);
        throw error;
      }
      if (editing.current.id === characterId) {
        const typedMeanwhile = editing.current.profile !== before;
        // Edits typed meanwhile are kept (and saved again): only the section comes from the proposal.
        const shown = typedMeanwhile ? next(editing.current.profile) : proposal;
        editing.current = { id: characterId, profile: shown };
        setProfile(shown);
        if (typedMeanwhile) characterSaver.edit(characterId, shown);
      }
      void reloadCharacters();
    },
    [reloadCharacters],
  );

  const toggleSection = useCallback((key: string) => {
    setOpenSections((old) => {
      const next = new Set(old);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  }, []);

  /** The book the tab shows now, for AI answers that must be dropped after a switch. */
  const currentProjectId = useCallback(() => projectRef.current, []);
  const editingNow = useCallback(() => editing.current, []);

  const selected = characters.find((c) => c.id === selectedId) ?? null;

  return {
    characters,
    relationships,
    project,
    loading,
    selectedId,
    selected,
    profile,
    groupText,
    setGroupText,
    status,
    savingNow,
    openSections,
    toggleSection,
    selectCharacter,
    editProfile,
    saveNow,
    deleteCharacter,
    createNamed,
    createCharacter,
    commitGroup,
    reorder,
    saveLink,
    removeLink,
    storeSection,
    currentProjectId,
    editingNow,
    nameOf: (c: Character) => listName(c.payload),
  };
}

export type CharactersState = ReturnType<typeof useCharacters>;
