// The Draft tab's state, composed from its parts: the core (draft-core.ts: the book, the nodes, the
// open node and its text), the binder operations (binder-actions.ts), the saver's wiring, the
// snapshots, the notes, the milestone check and the AI access. The panels read it through `useDraft`.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
  type RefObject,
} from "react";
import type { ChapterSnapshot, SceneNote } from "../../../core/records/chapters";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { buildBinderTree, flattenBinderTree, isTextNode, type Chapter, type FlatBinderEntry } from "../../../lib/binder-tree";
import type { MilestoneEvent } from "../../../lib/milestones";
import * as binder from "./binder-actions";
import { CLOSED_CREATE, type CreateDialogState } from "./binder-actions";
import { draftAiAccess, type DraftAiAccess } from "./draft-ai-access";
import { changeText, selectChapter, useDraftCore, type BinderChange, type EditorSelection, type LiveValues } from "./draft-core";
import type { SaveStatus } from "./draft-saver";
import { forwardCalls } from "./stable-calls";
import { useDraftLoad } from "./use-draft-load";
import { useDraftMilestone } from "./use-draft-milestone";
import { useDraftNotes } from "./use-draft-notes";
import { useDraftSaverWiring } from "./use-draft-saver";
import { useDraftSnapshots, type SnapshotHistoryState } from "./use-draft-snapshots";
import { useOutlineLinks } from "./use-outline-links";
import type { MatchedScene } from "../../../lib/outline/matched-scene";
import type { StoredAct } from "../../../lib/outline/outline";

export type { BinderChange, CreateDialogState, DraftAiAccess, EditorSelection, SnapshotHistoryState };

/** The operations of the tab. The object is created once; each entry calls the current operation. */
export interface DraftActions {
  selectChapter: (id: string) => void;
  changeText: (text: string) => void;
  /** Saves what is unsaved at once (Ctrl+S). */
  saveNow: () => void;
  setSelection: (selection: EditorSelection | null) => void;
  openCreate: (nodeType: string) => void;
  setCreateTitle: (title: string) => void;
  closeCreate: () => void;
  handleCreate: () => Promise<void>;
  handleQuickCreate: (title: string) => Promise<void>;
  handleAddChild: (node: Chapter, nodeType: string) => Promise<void>;
  startRename: (id: string) => void;
  cancelRename: () => void;
  handleRename: (id: string, title: string) => Promise<void>;
  handleDuplicate: (node: Chapter) => Promise<void>;
  handleChangeType: (node: Chapter, nodeType: string) => Promise<void>;
  handleMoveToSection: (node: Chapter, targetId: string | null) => Promise<void>;
  handleDelete: (node: Chapter) => Promise<void>;
  handleToggleCollapse: (node: Chapter) => Promise<void>;
  handleBinderDragEnd: (draggedId: string, targetId: string) => Promise<void>;
  handleCreateSnapshot: () => Promise<boolean>;
  handleOpenSnapshots: () => Promise<void>;
  closeSnapshots: () => void;
  handleRestoreSnapshot: (snapshot: ChapterSnapshot) => Promise<void>;
  handleDeleteSnapshot: (snapshot: ChapterSnapshot) => Promise<void>;
  handleCreateNote: (content: string, noteType: string) => Promise<boolean>;
  handleToggleNote: (note: SceneNote) => Promise<void>;
  handleDeleteNote: (note: SceneNote) => Promise<void>;
  setFocusMode: (on: boolean) => void;
  toggleFocusMode: () => void;
  toggleInspector: () => void;
  handleSplitAtCursor: (caret: number | null) => Promise<void>;
  closeMilestone: () => void;
  handleScaffoldFromOutline: () => Promise<void>;
  handleAddSceneFromOutline: (act: { id?: string | null; title?: unknown }, scene: { id?: string | null; title: string }) => Promise<void>;
  /** The AI features' way in: each reads or writes one node by id, never "whatever is open". */
  ai: DraftAiAccess;
}

export interface DraftState {
  projectId: string;
  project: Project | null;
  nodes: Chapter[];
  loaded: boolean;
  flat: FlatBinderEntry[];
  selectedId: string | null;
  selectedNode: Chapter | null;
  text: string;
  saveStatus: SaveStatus;
  /** A write of the tab's own is running: the editors take no typing meanwhile. */
  busy: boolean;
  /** An AI action works on the open node or waits for review: its editors take no typing. */
  aiLocked: boolean;
  notes: SceneNote[];
  characters: unknown[];
  selection: EditorSelection | null;
  createDialog: CreateDialogState;
  renamingId: string | null;
  history: SnapshotHistoryState;
  focusMode: boolean;
  /** The main editor's field while a text node is open: focus mode takes its caret and gives it back. */
  mainEditor: RefObject<HTMLTextAreaElement | null>;
  typewriterMode: boolean;
  inspectorOpen: boolean;
  milestone: MilestoneEvent | null;
  /** The outline's acts as the tab holds them; empty without an outline. */
  outlineActs: StoredAct[];
  /** The outline scene that belongs to the open node. */
  matchedScene: MatchedScene | null;
  /** The title of the outline scene being added to the binder, while one is. */
  addingSceneTitle: string | null;
  actions: DraftActions;
}

type SharedState = Omit<DraftState, "text" | "saveStatus" | "selection"> & { live: LiveValues };

const DraftContext = createContext<SharedState | null>(null);

export function useDraft(): DraftState {
  const state = useContext(DraftContext);
  if (!state) throw new Error("useDraft must be used within a DraftProvider");
  const { live, ...shared } = state;
  const text = useSyncExternalStore(live.text.subscribe, live.text.get);
  const saveStatus = useSyncExternalStore(live.saveStatus.subscribe, live.saveStatus.get);
  const selection = useSyncExternalStore(live.selection.subscribe, live.selection.get);
  return { ...shared, text, saveStatus, selection };
}

/**
 * The tab's state without the values that change with every key (text, save status, selection):
 * a part that reads it is not drawn again while the writer types.
 */
export function useDraftLayout(): Omit<DraftState, "text" | "saveStatus" | "selection"> {
  const state = useContext(DraftContext);
  if (!state) throw new Error("useDraft must be used within a DraftProvider");
  const { live: _live, ...shared } = state;
  return shared;
}

export interface DraftProviderProps {
  projectId: string;
  /**
   * Runs after every binder change that worked (create, rename, duplicate, change of type, move,
   * delete, reorder, split), with the fresh node list; started without waiting for it.
   */
  onBinderChange?: (change: BinderChange) => void | Promise<void>;
  children: ReactNode;
}

/**
 * The binder's rows, kept as the same array while only texts change (an autosave puts a new text
 * into the node list): the rows show no text, so the binder need not be drawn again.
 */
function structureMemo() {
  let key = "";
  let rows: FlatBinderEntry[] = [];
  return (nodes: readonly Chapter[]): FlatBinderEntry[] => {
    const next = nodes
      .map((n) => `${n.id}\u0000${n.parentId ?? ""}\u0000${n.sortOrder}\u0000${n.nodeType}\u0000${n.collapsed}\u0000${n.title}`)
      .join("\u0001");
    if (next !== key || rows.length !== nodes.length) {
      key = next;
      rows = flattenBinderTree(buildBinderTree(nodes), true);
    }
    return rows;
  };
}


export function DraftProvider({ projectId, onBinderChange, children }: DraftProviderProps) {
  const { core, project, nodes, selectedId, busy, aiLockId } = useDraftCore(projectId, onBinderChange);
  const [loaded, setLoaded] = useState(false);
  const [characters, setCharacters] = useState<unknown[]>([]);
  const [createDialog, setCreateDialog] = useState<CreateDialogState>(CLOSED_CREATE);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [focusMode, setFocusMode] = useState(false);
  const mainEditor = useRef<HTMLTextAreaElement>(null);
  const [typewriterMode, setTypewriterMode] = useState(false);
  const [inspectorOpen, setInspectorOpen] = useState(false);
  const milestone = useDraftMilestone(core);
  const notes = useDraftNotes(core);
  const snapshots = useDraftSnapshots(core);
  useDraftSaverWiring(core, milestone.check);
  useDraftLoad(core, projectId, { setLoaded, setNotes: notes.setNotes, setCharacters, forgetBook: milestone.reset });

  // Typewriter scrolling is read once per mount from the settings.
  useEffect(() => {
    void callCommand("get_settings", {})
      .then((settings) => setTypewriterMode(settings.typewriterMode === true))
      .catch(() => undefined);
  }, []);

  const selectedNode = useMemo(() => nodes.find((n) => n.id === selectedId) ?? null, [nodes, selectedId]);
  const outline = useOutlineLinks({
    projectId,
    project,
    nodes,
    selectedNode,
    currentProjectId: () => core.projectRef.current.projectId,
    currentNodes: () => core.nodesRef.current,
    setProject: (record: Project) => {
      if (core.projectRef.current.projectId !== projectId) return;
      core.projectRef.current = { projectId, project: record };
      core.setProject(record);
    },
    setNodes: core.setNodes,
    relist: core.relist,
    selectChapter: (id) => selectChapter(core, id),
  });
  useEffect(() => {
    core.syncOutlineRef.current = outline.syncOutline;
  }, [core, outline.syncOutline]);

  const endRename = () => setRenamingId(null);
  const current = {
    selectChapter: (id: string) => selectChapter(core, id),
    changeText: (value: string) => changeText(core, busy, value),
    saveNow: () => void core.saver.flush(),
    setSelection: core.setSelection,
    openCreate: (nodeType: string) => setCreateDialog({ open: true, title: "", nodeType }),
    setCreateTitle: (title: string) => setCreateDialog((old) => ({ ...old, title })),
    closeCreate: () => setCreateDialog(CLOSED_CREATE),
    handleCreate: () => binder.createFromDialog(core, createDialog, () => setCreateDialog(CLOSED_CREATE)),
    handleQuickCreate: (title: string) => binder.quickCreate(core, title),
    handleAddChild: (node: Chapter, nodeType: string) => binder.addChild(core, node, nodeType, setRenamingId),
    startRename: (id: string) => setRenamingId(id),
    cancelRename: endRename,
    handleRename: (id: string, title: string) => binder.renameNode(core, id, title, endRename),
    handleDuplicate: (node: Chapter) => binder.duplicateNode(core, node),
    handleChangeType: (node: Chapter, nodeType: string) => binder.changeNodeType(core, node, nodeType),
    handleMoveToSection: (node: Chapter, targetId: string | null) => binder.moveToSection(core, node, targetId),
    handleDelete: (node: Chapter) => binder.deleteNode(core, node),
    handleToggleCollapse: (node: Chapter) => binder.toggleCollapse(core, node),
    handleBinderDragEnd: (draggedId: string, targetId: string) => binder.dropNode(core, draggedId, targetId),
    handleCreateSnapshot: snapshots.handleCreateSnapshot,
    handleOpenSnapshots: snapshots.handleOpenSnapshots,
    closeSnapshots: snapshots.closeSnapshots,
    handleRestoreSnapshot: snapshots.handleRestoreSnapshot,
    handleDeleteSnapshot: snapshots.handleDeleteSnapshot,
    handleCreateNote: notes.handleCreateNote,
    handleToggleNote: notes.handleToggleNote,
    handleDeleteNote: notes.handleDeleteNote,
    setFocusMode: (on: boolean) => setFocusMode(on && core.selectedRef.current !== null),
    toggleFocusMode: () => setFocusMode((on) => !on && core.selectedRef.current !== null),
    toggleInspector: () => setInspectorOpen((on) => !on),
    handleSplitAtCursor: (caret: number | null) => binder.splitAtCursor(core, caret),
    closeMilestone: milestone.closeMilestone,
    handleScaffoldFromOutline: outline.handleScaffoldFromOutline,
    handleAddSceneFromOutline: outline.handleAddSceneFromOutline,
    ai: draftAiAccess(core, setCharacters),
  } satisfies DraftActions;
  const currentRef = useRef<DraftActions>(current);
  useEffect(() => {
    currentRef.current = current;
  });
  // One object for the whole mount: the binder's props never change because of typing.
  const [actions] = useState(() => forwardCalls(() => currentRef.current, ["ai"]));

  const [flatten] = useState(structureMemo);
  const flat = useMemo(() => flatten(nodes), [flatten, nodes]);

  const value: SharedState = {
    live: core.live,
    projectId,
    project,
    nodes,
    loaded,
    flat,
    selectedId,
    selectedNode,
    busy,
    aiLocked: aiLockId !== null && aiLockId === selectedId,
    notes: notes.notes,
    characters,
    createDialog,
    renamingId,
    history: snapshots.history,
    focusMode: focusMode && selectedNode !== null && isTextNode(selectedNode.nodeType),
    mainEditor,
    typewriterMode,
    inspectorOpen,
    milestone: milestone.milestone,
    outlineActs: outline.outlineActs,
    matchedScene: outline.matchedScene,
    addingSceneTitle: outline.addingSceneTitle,
    actions,
  };
  return <DraftContext.Provider value={value}>{children}</DraftContext.Provider>;
}
