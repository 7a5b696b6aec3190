// The Characters tab's core: the cast, its links, the book and the open character, with the refs
// every operation reads at call time (operations outlive a render: timers, awaited calls). The tab
// builds it once per mount; the saver wiring, the loads, the profile edits and the other operations
// each take it. Every answer checks `projectRef` first: one for a book the writer has left is dropped.
import { useMemo, useRef, useState, type Dispatch, type MutableRefObject, type SetStateAction } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import type { Project } from "../../../core/records/projects";
import { useSaveStatus, type SaveStatus } from "../../../hooks/use-save-status";
import { emptyCharacterProfile, type CharacterProfile } from "../../../lib/character-template";
import { characterSaver } from "./character-saver";

/** The character open in the editor and its profile as last typed. */
export interface Editing {
  id: string | null;
  profile: CharacterProfile;
}

/** The editor's sections open when a character is opened. */
export const firstOpenSections = (): ReadonlySet<string> => new Set(["coreInfo"]);

/** The tab's refs and setters, one object for the whole mount. */
export interface CharactersCore {
  /** The book the tab shows now. */
  projectRef: MutableRefObject<string>;
  editing: MutableRefObject<Editing>;
  charactersRef: MutableRefObject<Character[]>;
  /** The profiles stored from this tab: a list answer read before a save arrived never shows an older one. */
  sent: MutableRefObject<Map<string, CharacterProfile>>;
  /** Counts list reads; only the latest started is taken. */
  loadSeq: MutableRefObject<number>;
  lastSaveError: MutableRefObject<unknown>;
  setCharacters: (next: Character[] | ((old: Character[]) => Character[])) => void;
  setRelationships: Dispatch<SetStateAction<CharacterRelationship[]>>;
  setProject: (project: Project | null) => void;
  setLoading: (loading: boolean) => void;
  setSelectedId: (id: string | null) => void;
  setGroupText: (text: string) => void;
  setStatus: (status: SaveStatus) => void;
  markSaved: () => void;
  setSavingNow: (busy: boolean) => void;
  setOpenSections: Dispatch<SetStateAction<ReadonlySet<string>>>;
  /** Makes `profile` the open one: the editor shows it and edits and saves start from it. */
  showProfile: (id: string | null, profile: CharacterProfile) => void;
  /** The list with each profile not yet stored shown as typed. */
  withSentPayloads: (list: Character[]) => Character[];
  reloadCharacters: () => Promise<void>;
  reloadRelationships: () => Promise<void>;
  clearSelection: () => void;
}

export interface CharactersCoreState {
  core: CharactersCore;
  characters: Character[];
  relationships: CharacterRelationship[];
  project: Project | null;
  loading: boolean;
  selectedId: string | null;
  profile: CharacterProfile;
  groupText: string;
  status: SaveStatus;
  savingNow: boolean;
  openSections: ReadonlySet<string>;
}

// A profile not yet stored is shown as typed: a list never shows an older one.
function withSentPayloads(core: CharactersCore, list: Character[]): Character[] {
  return list.map((c) => {
    const typed = characterSaver.latest(c.id) ?? core.sent.current.get(c.id);
    return typed === undefined ? c : { ...c, payload: typed };
  });
}

async function reloadCharacters(core: CharactersCore): Promise<void> {
  const forProject = core.projectRef.current;
  const seq = ++core.loadSeq.current;
  // The failure of a book the writer has left is not shown (nor logged): the notice would speak of
  // a book no longer on screen.
  try {
    // Read once the saves on their way have ended, so the list holds them.
    await characterSaver.settled();
    const list = await callCommand("list_characters", { projectId: forProject });
    if (core.projectRef.current === forProject && core.loadSeq.current === seq) core.setCharacters(core.withSentPayloads(list));
  } catch (error) {
    if (core.projectRef.current !== forProject) return;
    reportFailure(error, { failure: "Failed to load characters" });
  }
}

async function reloadRelationships(core: CharactersCore): Promise<void> {
  const forProject = core.projectRef.current;
  const listed = await callOrReport("list_relationships", { projectId: forProject }, { failure: "Failed to load relationships", quiet: true });
  if (listed.ok && core.projectRef.current === forProject) core.setRelationships(listed.answer);
}

export function useCharactersCore(projectId: string): CharactersCoreState {
  const [characters, setCharactersState] = useState<Character[]>([]);
  const [relationships, setRelationships] = useState<CharacterRelationship[]>([]);
  const [project, setProject] = useState<Project | null>(null);
  const [loading, setLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [profile, setProfile] = useState<CharacterProfile>(emptyCharacterProfile);
  const [groupText, setGroupText] = useState("");
  const { status, setStatus, markSaved } = useSaveStatus();
  const [savingNow, setSavingNow] = useState(false);
  const [openSections, setOpenSections] = useState<ReadonlySet<string>>(firstOpenSections);
  const projectRef = useRef(projectId);
  const editing = useRef<Editing>({ id: null, profile: emptyCharacterProfile() });
  const charactersRef = useRef<Character[]>([]);
  const sent = useRef(new Map<string, CharacterProfile>());
  const loadSeq = useRef(0);
  const lastSaveError = useRef<unknown>(null);

  const core = useMemo(() => {
    const built: CharactersCore = {
      projectRef,
      editing,
      charactersRef,
      sent,
      loadSeq,
      lastSaveError,
      setCharacters: (next) => {
        const value = typeof next === "function" ? next(charactersRef.current) : next;
        charactersRef.current = value;
        setCharactersState(value);
      },
      setRelationships,
      setProject,
      setLoading,
      setSelectedId,
      setGroupText,
      setStatus,
      markSaved,
      setSavingNow,
      setOpenSections,
      showProfile: (id, shown) => {
        editing.current = { id, profile: shown };
        setProfile(shown);
      },
      withSentPayloads: (list) => withSentPayloads(built, list),
      reloadCharacters: () => reloadCharacters(built),
      reloadRelationships: () => reloadRelationships(built),
      clearSelection: () => {
        built.showProfile(null, emptyCharacterProfile());
        setSelectedId(null);
        setGroupText("");
        setStatus("idle");
      },
    };
    return built;
  }, [setStatus, markSaved]);

  return { core, characters, relationships, project, loading, selectedId, profile, groupText, status, savingNow, openSections };
}
