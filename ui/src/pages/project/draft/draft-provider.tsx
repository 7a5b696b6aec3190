// The Draft tab's state: the binder's nodes, the open node and its text, the saving, the notes and
// snapshots, and every operation on them. The panels read it through `useDraft`. The editor text
// flows through here alone (`changeText` for typing, `applyText` for the tab's own writes), so
// nothing else writes a node's text behind the saver's back.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { callOrReport } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { ChapterSnapshot, SceneNote } from "../../../core/records/chapters";
import type { Project } from "../../../core/records/projects";
import {
  buildBinderTree,
  canMoveNode,
  flattenBinderTree,
  isTextNode,
  type Chapter,
  type FlatBinderEntry,
  withNode,
} from "../../../lib/binder-tree";
import { checkWordMilestone, type MilestoneEvent } from "../../../lib/milestones";
import { countWords, totalWordCount } from "../../../lib/word-count";
import {
  deleteQuestion,
  newChildTitle,
  nodeTypeName,
  placementParentId,
  reorderAfterDrop,
  snapshotLabel,
  splitText,
  typeChangeHidesProse,
  typeChangePlan,
} from "./binder-ops";
import { takePrefetchedNodeList } from "./draft-prefetch";
import { draftSaver, type SaveStatus } from "./draft-saver";
import { useOutlineLinks } from "./use-outline-links";
import type { MatchedScene } from "../../../lib/outline/matched-scene";
import type { StoredAct } from "../../../lib/outline/outline";

export interface EditorSelection {
  start: number;
  end: number;
  text: string;
}

export interface CreateDialogState {
  open: boolean;
  title: string;
  nodeType: string;
}

export interface SnapshotHistoryState {
  open: boolean;
  loading: boolean;
  snapshots: ChapterSnapshot[];
}

/** What a binder change hands to whatever follows every change (the outline's sync joins there). */
export interface BinderChange {
  projectId: string;
  project: Project | null;
  nodes: Chapter[];
}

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

/** What the AI features may do with the tab's nodes and editor. */
export interface DraftAiAccess {
  /** The open node, its text and the current book, read at call time. */
  peek: () => { nodeId: string | null; node: Chapter | null; text: string; nodes: Chapter[]; projectId: string; project: Project | null };
  /** A node's newest text (the editor's when open, else what waits to be saved, else stored); null when the node is gone. */
  latestText: (nodeId: string) => string | null;
  /** Shows a growing AI text in a node without saving it; null shows the node's own text again. */
  showText: (nodeId: string, text: string | null) => void;
  /** Puts a text into a node and saves it at once; true when saved. */
  write: (nodeId: string, text: string) => Promise<boolean>;
  /** An edit of the node's text as if typed (saved by the autosave). */
  edit: (nodeId: string, text: string) => void;
  /** The node whose editor takes no typing, or none. */
  lock: (nodeId: string | null) => void;
  /** Stores a snapshot of a node; rejects on failure. */
  snapshot: (nodeId: string, content: string, label: string) => Promise<void>;
  relist: () => Promise<void>;
  reloadCharacters: () => Promise<void>;
  clearSelection: () => void;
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

/**
 * A value that changes with every key press, kept outside React's context: a context change walks
 * every component below the provider (the whole binder) looking for readers, once per key.
 */
class LiveValue<T> {
  private listeners = new Set<() => void>();
  constructor(private value: T) {}
  get = (): T => this.value;
  set = (next: T): void => {
    if (Object.is(next, this.value)) return;
    this.value = next;
    for (const listener of this.listeners) listener();
  };
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

interface LiveValues {
  text: LiveValue<string>;
  saveStatus: LiveValue<SaveStatus>;
  selection: LiveValue<EditorSelection | null>;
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

const CLOSED_CREATE: CreateDialogState = { open: false, title: "", nodeType: "CHAPTER" };
const CLOSED_HISTORY: SnapshotHistoryState = { open: false, loading: false, snapshots: [] };

export function DraftProvider({ projectId, onBinderChange, children }: DraftProviderProps) {
  const [project, setProject] = useState<Project | null>(null);
  const [nodes, setNodesState] = useState<Chapter[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [live] = useState<LiveValues>(() => ({
    text: new LiveValue(""),
    saveStatus: new LiveValue<SaveStatus>("idle"),
    selection: new LiveValue<EditorSelection | null>(null),
  }));
  const setSaveStatus = live.saveStatus.set;
  const setSelection = live.selection.set;
  const [busy, setBusy] = useState(false);
  const [aiLockId, setAiLockId] = useState<string | null>(null);
  const aiLockRef = useRef<string | null>(null);
  /** Texts an AI action is writing into a node, shown while it grows and not saved. */
  const aiPreview = useRef(new Map<string, string>());
  const [notes, setNotes] = useState<SceneNote[]>([]);
  const [characters, setCharacters] = useState<unknown[]>([]);
  const [createDialog, setCreateDialog] = useState<CreateDialogState>(CLOSED_CREATE);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [history, setHistory] = useState<SnapshotHistoryState>(CLOSED_HISTORY);
  const [focusMode, setFocusMode] = useState(false);
  const [typewriterMode, setTypewriterMode] = useState(false);
  const [inspectorOpen, setInspectorOpen] = useState(false);
  const [milestone, setMilestone] = useState<MilestoneEvent | null>(null);

  // The current values for operations that outlive a render (timers, awaited calls).
  const nodesRef = useRef(nodes);
  const selectedRef = useRef<string | null>(null);
  const textRef = useRef("");
  const projectRef = useRef<{ projectId: string; project: Project | null }>({ projectId, project: null });
  const shownMilestones = useRef(new Set<string>());
  const onBinderChangeRef = useRef(onBinderChange);
  const syncOutlineRef = useRef<(() => Promise<void>) | null>(null);
  useEffect(() => {
    onBinderChangeRef.current = onBinderChange;
  });

  const setNodes = useCallback((next: Chapter[]) => {
    nodesRef.current = next;
    setNodesState(next);
  }, []);
  const setText = useCallback(
    (next: string) => {
      textRef.current = next;
      live.text.set(next);
    },
    [live],
  );
  /** Puts a node's saved text into the list copy. */
  const patchContent = useCallback(
    (nodeId: string, content: string) => {
      const list = nodesRef.current;
      const at = list.findIndex((n) => n.id === nodeId);
      if (at < 0 || list[at].content === content) return;
      const next = list.slice();
      next[at] = { ...list[at], content };
      setNodes(next);
    },
    [setNodes],
  );

  const milestoneCheck = useCallback(async (savedId: string, savedText: string) => {
    // Counted per node and remembered (the list holds the saved text by now): only the saved
    // node's text is read again, not the whole book on every autosave.
    const list = nodesRef.current;
    const saved = list.find((n) => n.id === savedId);
    const total = totalWordCount(list) - (saved ? totalWordCount([saved]) : 0) + (saved ? countWords(savedText) : 0);
    const { projectId: forProject } = projectRef.current;
    try {
      const event = await checkWordMilestone(forProject, total);
      if (!event || shownMilestones.current.has(event.key) || projectRef.current.projectId !== forProject) return;
      shownMilestones.current.add(event.key);
      setMilestone(event);
    } catch (error) {
      console.error("[milestones] Failed to check milestones:", error);
    }
  }, []);

  // The saver outlives the tab: a tab built again while a save waits shows the text last typed.
  const saver = draftSaver;
  useEffect(
    () =>
      saver.listen({
        status: setSaveStatus,
        saved: (id, content, _answer, byTimer) => {
          // A save of a node of the book left behind changes nothing here.
          if (!nodesRef.current.some((n) => n.id === id)) return;
          patchContent(id, content);
          if (byTimer) void milestoneCheck(id, content);
        },
        failed: (_id, _error, { first }) => {
          if (first) notify.error("Failed to save");
        },
      }),
    [saver, setSaveStatus, patchContent, milestoneCheck],
  );

  /** The one place every successful binder change passes through. */
  const binderChanged = useCallback(() => {
    // The outline follows the binder: titles flow into it and new nodes inside linked parts join it.
    void syncOutlineRef.current?.();
    const hook = onBinderChangeRef.current;
    if (!hook) return;
    const { projectId: id, project: record } = projectRef.current;
    void Promise.resolve()
      .then(() => hook({ projectId: id, project: record, nodes: nodesRef.current }))
      .catch((error: unknown) => console.error("Binder change follow-up failed:", error));
  }, []);

  const relist = useCallback(async (): Promise<Chapter[] | null> => {
    const { projectId: forProject } = projectRef.current;
    try {
      const list = await callCommand("list_chapters", { projectId: forProject });
      if (projectRef.current.projectId !== forProject) return null;
      setNodes(list);
      return list;
    } catch (error) {
      console.error("Failed to load chapters:", error);
      notify.error("Failed to load chapters");
      return null;
    }
  }, [setNodes]);

  /**
   * Puts the node a command answered with into the list, as a fresh list would hold it: the
   * 2,000-node book is not read again for one node, and every other row keeps its object (and its
   * remembered word count).
   */
  const putNode = useCallback((node: Chapter) => {
    if (node.projectId === projectRef.current.projectId) setNodes(withNode(nodesRef.current, node));
  }, [setNodes]);

  const reloadNotes = useCallback(async () => {
    const { projectId: forProject } = projectRef.current;
    try {
      const list = await callCommand("list_scene_notes", { projectId: forProject });
      if (projectRef.current.projectId === forProject) setNotes(list);
    } catch (error) {
      console.error("Failed to load notes:", error);
    }
  }, []);

  // Loading, on mount and for every other book. What the previous book left unsaved is sent first.
  useEffect(() => {
    let live = true;
    void saver.flush();
    projectRef.current = { projectId, project: null };
    selectedRef.current = null;
    setSelectedId(null);
    setText("");
    setLoaded(false);
    setNodes([]);
    setNotes([]);
    setProject(null);
    shownMilestones.current = new Set();
    void callCommand("get_project", { id: projectId })
      .then((record) => {
        if (!live) return;
        projectRef.current = { projectId, project: record };
        setProject(record);
      })
      .catch(() => undefined);
    // The list is read once the saves still on their way have ended, so it holds their text; an early
    // list read before one of them is not used.
    const early = saver.hasUnsaved() ? null : takePrefetchedNodeList(projectId);
    void (early ?? saver.settled().then(() => callCommand("list_chapters", { projectId })))
      .then((list) => {
        if (live) setNodes(list);
      })
      .catch((error: unknown) => {
        console.error("Failed to load chapters:", error);
        notify.error("Failed to load chapters");
      })
      .finally(() => {
        if (live) setLoaded(true);
      });
    void callCommand("list_scene_notes", { projectId })
      .then((list) => {
        if (live) setNotes(list);
      })
      .catch((error: unknown) => console.error("Failed to load notes:", error));
    void callCommand("list_characters", { projectId })
      .then((list) => {
        if (live) setCharacters(list.map((c) => (c as { payload?: unknown }).payload));
      })
      .catch((error: unknown) => console.error("Failed to load characters:", error));
    return () => {
      live = false;
    };
  }, [projectId, saver, setNodes, setText]);

  // Typewriter scrolling is read once per mount from the settings.
  useEffect(() => {
    void callCommand("get_settings", {})
      .then((settings) => setTypewriterMode(settings.typewriterMode === true))
      .catch(() => undefined);
  }, []);

  // Unsaved text goes to the core when the tab is left (the saver itself sends it before a quit or
  // restart and when the page is hidden). The status shown starts from the saver's own.
  useEffect(() => {
    setSaveStatus(saver.currentStatus());
    return () => void saver.flush();
  }, [saver, setSaveStatus]);

  // ---- The operations. Each reads the current state through refs; `actions` below stays one object.

  const selectChapter = (id: string) => {
    const leaving = selectedRef.current;
    if (leaving === id) return;
    if (leaving) {
      const unsaved = saver.latest(leaving);
      if (unsaved !== undefined) {
        patchContent(leaving, unsaved);
        void saver.flush(leaving);
      }
    }
    selectedRef.current = id;
    setSelectedId(id);
    const node = nodesRef.current.find((n) => n.id === id);
    setText(aiPreview.current.get(id) ?? saver.latest(id) ?? node?.content ?? "");
    saver.resetStatus();
    setSelection(null);
  };

  const changeText = (value: string) => {
    const id = selectedRef.current;
    if (!id || busy || aiLockRef.current === id) return;
    setText(value);
    saver.edit(id, value);
  };

  /** Puts a text of the tab's own into the open node and saves it at once; true when saved. */
  const applyText = async (nodeId: string, value: string): Promise<boolean> => {
    if (selectedRef.current === nodeId) setText(value);
    return saver.write(nodeId, value);
  };

  const createNode = async (
    input: { title: string; nodeType: string; parentId?: string | null; content?: string },
    failure: string,
  ): Promise<Chapter | null> => {
    const { projectId: forProject } = projectRef.current;
    const result = await callOrReport(
      "create_chapter",
      {
        input: {
          projectId: forProject,
          title: input.title,
          nodeType: input.nodeType,
          ...(input.parentId ? { parentId: input.parentId } : {}),
          ...(input.content ? { content: input.content } : {}),
        },
      },
      { failure },
    );
    return result.ok ? result.answer : null;
  };

  const handleCreate = async () => {
    const title = createDialog.title.trim();
    if (title === "") return;
    const open = nodesRef.current.find((n) => n.id === selectedRef.current) ?? null;
    const parentId = placementParentId(nodesRef.current, open, createDialog.nodeType);
    const created = await createNode({ title, nodeType: createDialog.nodeType, parentId }, "Failed to create node");
    if (!created) return;
    setCreateDialog(CLOSED_CREATE);
    putNode(created);
    selectChapter(created.id);
    binderChanged();
  };

  const handleQuickCreate = async (title: string) => {
    const created = await createNode({ title, nodeType: "CHAPTER" }, "Failed to create node");
    if (!created) return;
    putNode(created);
    selectChapter(created.id);
    binderChanged();
  };

  const handleAddChild = async (node: Chapter, nodeType: string) => {
    node = fresh(node);
    const created = await createNode({ title: newChildTitle(nodeType), nodeType, parentId: node.id }, "Failed to add child");
    if (!created) return;
    // A folded parent opens so the new child can be named where it stands.
    if (node.collapsed) {
      const opened = await callCommand("toggle_collapsed", { id: node.id, collapsed: false }).then(
        () => true,
        () => false,
      );
      if (opened) putNode({ ...fresh(node), collapsed: false });
    }
    putNode(created);
    selectChapter(created.id);
    setRenamingId(created.id);
    binderChanged();
  };

  const handleRename = async (id: string, title: string) => {
    const node = nodesRef.current.find((n) => n.id === id);
    const trimmed = title.trim();
    if (!node || trimmed === "" || trimmed === node.title) {
      setRenamingId(null);
      return;
    }
    const result = await callOrReport("update_chapter", { id, input: { title: trimmed } }, { failure: "Failed to rename" });
    if (!result.ok) return;
    putNode(result.answer);
    setRenamingId(null);
    binderChanged();
  };

  /** The node as the list holds it now: a row may hand over a copy from before the last save. */
  const fresh = (node: Chapter) => nodesRef.current.find((n) => n.id === node.id) ?? node;

  /** The newest text of a node: the editor's when open, else what waits to be saved, else the stored one. */
  const latestText = (node: Chapter) =>
    node.id === selectedRef.current ? textRef.current : (saver.latest(node.id) ?? node.content ?? "");

  const handleDuplicate = async (node: Chapter) => {
    node = fresh(node);
    const created = await createNode(
      { title: `${node.title} (copy)`, nodeType: node.nodeType, parentId: node.parentId, content: latestText(node) },
      "Failed to duplicate",
    );
    if (!created) return;
    putNode(created);
    notify.success("Duplicated");
    binderChanged();
  };

  const handleChangeType = async (node: Chapter, nodeType: string) => {
    node = fresh(node);
    if (node.nodeType === nodeType) return;
    const withText = { ...node, content: latestText(node) };
    if (
      typeChangeHidesProse(withText, nodeType) &&
      !window.confirm(
        `Change "${node.title.trim() || "this item"}" into a ${nodeTypeName(nodeType)}? Its text stays stored but leaves the manuscript's reading order, the word counts and exports.`,
      )
    ) {
      return;
    }
    const plan = typeChangePlan(nodesRef.current, node.id, nodeType);
    const parentId = plan.parentId ?? "";
    try {
      for (const childId of plan.movedChildIds) {
        await callCommand("update_chapter", { id: childId, input: { parentId } });
      }
      await callCommand("update_chapter", { id: node.id, input: { nodeType, parentId } });
    } catch (error) {
      console.error("Failed to change type:", error);
      notify.error("Failed to change type");
      await relist();
      return;
    }
    await relist();
    binderChanged();
  };

  const handleMoveToSection = async (node: Chapter, targetId: string | null) => {
    node = fresh(node);
    if ((node.parentId || null) === targetId) return;
    if (targetId !== null && !canMoveNode(node.id, targetId, nodesRef.current)) {
      notify.error("Can't move an item inside itself");
      return;
    }
    try {
      await callCommand("update_chapter", { id: node.id, input: { parentId: targetId ?? "" } });
    } catch (error) {
      console.error("Failed to move chapter:", error);
      notify.error("Failed to move");
      return;
    }
    const target = targetId ? nodesRef.current.find((n) => n.id === targetId) : undefined;
    await relist();
    notify.success(target ? `Moved to "${target.title}"` : "Moved to top level");
    binderChanged();
  };

  const handleDelete = async (node: Chapter) => {
    node = fresh(node);
    if (!window.confirm(deleteQuestion(nodesRef.current, node))) return;
    const result = await callOrReport("delete_chapter", { id: node.id }, { failure: "Failed to delete chapter" });
    if (!result.ok) return;
    // The node and everything below it are gone: their unsaved text has nowhere to go.
    const gone = new Set([node.id]);
    for (let grew = true; grew; ) {
      grew = false;
      for (const n of nodesRef.current) {
        if (n.parentId && gone.has(n.parentId) && !gone.has(n.id)) {
          gone.add(n.id);
          grew = true;
        }
      }
    }
    for (const id of gone) saver.forget(id);
    if (selectedRef.current && gone.has(selectedRef.current)) {
      selectedRef.current = null;
      setSelectedId(null);
      setText("");
      setSelection(null);
      saver.resetStatus();
    }
    await relist();
    binderChanged();
  };

  const handleToggleCollapse = async (node: Chapter) => {
    node = fresh(node);
    try {
      await callCommand("toggle_collapsed", { id: node.id, collapsed: !node.collapsed });
    } catch (error) {
      console.error(error);
      return;
    }
    await relist();
  };

  const handleBinderDragEnd = async (draggedId: string, targetId: string) => {
    const order = reorderAfterDrop(nodesRef.current, draggedId, targetId);
    if (!order) return;
    // The rows take their new places at once; the re-list confirms them.
    const position = new Map(order.chapterIds.map((id, at) => [id, at]));
    setNodes(nodesRef.current.map((n) => (position.has(n.id) ? { ...n, sortOrder: position.get(n.id)! } : n)));
    const result = await callOrReport(
      "reorder_chapters",
      { projectId: projectRef.current.projectId, parentId: order.parentId, chapterIds: order.chapterIds },
      { failure: "Failed to reorder chapters" },
    );
    await relist();
    if (result.ok) binderChanged();
  };

  const snapshotOf = async (chapterId: string, content: string, label: string): Promise<boolean> => {
    const result = await callOrReport(
      "create_chapter_snapshot",
      { input: { chapterId, content, label } },
      { failure: "Failed to create snapshot" },
    );
    return result.ok;
  };

  const handleCreateSnapshot = async () => {
    const id = selectedRef.current;
    if (!id || textRef.current.trim() === "") return false;
    const ok = await snapshotOf(id, textRef.current, snapshotLabel("Snapshot"));
    if (ok) notify.success("Snapshot created");
    return ok;
  };

  const handleOpenSnapshots = async () => {
    const id = selectedRef.current;
    if (!id) return;
    setHistory({ open: true, loading: true, snapshots: [] });
    const result = await callOrReport("list_chapter_snapshots", { chapterId: id }, { failure: "Failed to load snapshots" });
    setHistory((old) => ({ ...old, loading: false, snapshots: result.ok ? result.answer : [] }));
  };

  const handleRestoreSnapshot = async (snapshot: ChapterSnapshot) => {
    const id = selectedRef.current;
    // An AI action owns the node's text until it is done or its proposal is decided.
    if (!id || aiLockRef.current === id) return;
    setBusy(true);
    try {
      // The current text is kept first; without that way back the restore does not go on.
      if (textRef.current.trim() !== "" && !(await handleCreateSnapshot())) return;
      if (!(await applyText(id, snapshot.content))) return;
      notify.success("Snapshot restored");
      setHistory(CLOSED_HISTORY);
      await relist();
    } finally {
      setBusy(false);
    }
  };

  const handleDeleteSnapshot = async (snapshot: ChapterSnapshot) => {
    const result = await callOrReport("delete_chapter_snapshot", { id: snapshot.id }, { failure: "Failed to delete snapshot" });
    if (result.ok) setHistory((old) => ({ ...old, snapshots: old.snapshots.filter((s) => s.id !== snapshot.id) }));
  };

  const handleCreateNote = async (content: string, noteType: string) => {
    const trimmed = content.trim();
    if (trimmed === "") return false;
    const chapterId = selectedRef.current;
    const result = await callOrReport(
      "create_scene_note",
      { input: { projectId: projectRef.current.projectId, content: trimmed, noteType, ...(chapterId ? { chapterId } : {}) } },
      { failure: "Failed to create note" },
    );
    if (!result.ok) return false;
    await reloadNotes();
    return true;
  };

  const handleToggleNote = async (note: SceneNote) => {
    try {
      await callCommand("update_scene_note", { id: note.id, input: { resolved: !note.resolved } });
    } catch (error) {
      console.error("Failed to toggle note:", error);
      return;
    }
    await reloadNotes();
  };

  const handleDeleteNote = async (note: SceneNote) => {
    try {
      await callCommand("delete_scene_note", { id: note.id });
    } catch (error) {
      console.error("Failed to delete note:", error);
      return;
    }
    await reloadNotes();
  };

  const handleSplitAtCursor = async (caret: number | null) => {
    const id = selectedRef.current;
    const node = nodesRef.current.find((n) => n.id === id);
    const whole = textRef.current;
    if (!id || !node || whole.trim() === "" || aiLockRef.current === id) return;
    const parts = splitText(whole, caret);
    if (!parts) {
      notify.error("Place your cursor where you want to split");
      return;
    }
    if (!window.confirm("Split chapter at cursor position? A snapshot will be saved first.")) return;
    const { projectId: forProject } = projectRef.current;
    setBusy(true);
    try {
      // The whole text reaches the core first, so no pending save can write it back later.
      if (!(await saver.flush(id))) throw new Error("the text could not be saved");
      await callCommand("create_chapter_snapshot", {
        input: { chapterId: id, content: whole, label: snapshotLabel("Before split") },
      });
      // The new node is made before the original is cut, so a failure never loses the second part.
      const created = await callCommand("create_chapter", {
        input: {
          projectId: forProject,
          title: `${node.title || "Chapter"} (continued)`,
          content: parts.second,
          nodeType: node.nodeType || "CHAPTER",
          ...(node.parentId ? { parentId: node.parentId } : {}),
          sortOrder: (node.sortOrder ?? 0) + 1,
        },
      });
      const listed = await callCommand("list_chapters", { projectId: forProject });
      const siblings = listed
        .filter((n) => (n.parentId || null) === (node.parentId || null) && n.id !== created.id)
        .sort((a, b) => a.sortOrder - b.sortOrder)
        .map((n) => n.id);
      siblings.splice(siblings.indexOf(id) + 1, 0, created.id);
      await callCommand("reorder_chapters", { projectId: forProject, parentId: node.parentId || null, chapterIds: siblings });
      await saver.queue(() => callCommand("update_chapter", { id, input: { content: parts.first } }));
      if (selectedRef.current === id) setText(parts.first);
      patchContent(id, parts.first);
      await relist();
      selectChapter(created.id);
      notify.success("Chapter split successfully");
      binderChanged();
    } catch (error) {
      console.error("Failed to split chapter:", error);
      notify.error("Failed to split chapter");
      await relist();
    } finally {
      setBusy(false);
    }
  };

  const selectedNode = useMemo(() => nodes.find((n) => n.id === selectedId) ?? null, [nodes, selectedId]);
  const setProjectRecord = useCallback(
    (record: Project) => {
      if (projectRef.current.projectId !== projectId) return;
      projectRef.current = { projectId, project: record };
      setProject(record);
    },
    [projectId],
  );
  const outline = useOutlineLinks({
    projectId,
    project,
    nodes,
    selectedNode,
    currentProjectId: () => projectRef.current.projectId,
    currentNodes: () => nodesRef.current,
    setProject: setProjectRecord,
    setNodes,
    relist,
    selectChapter: (id) => selectChapter(id),
  });
  useEffect(() => {
    syncOutlineRef.current = outline.syncOutline;
  }, [outline.syncOutline]);

  const ai: DraftAiAccess = {
    peek: () => ({
      nodeId: selectedRef.current,
      node: nodesRef.current.find((n) => n.id === selectedRef.current) ?? null,
      text: textRef.current,
      nodes: nodesRef.current,
      projectId: projectRef.current.projectId,
      project: projectRef.current.project,
    }),
    latestText: (nodeId) => {
      const node = nodesRef.current.find((n) => n.id === nodeId);
      return node ? latestText(node) : null;
    },
    showText: (nodeId, shown) => {
      if (shown === null) aiPreview.current.delete(nodeId);
      else aiPreview.current.set(nodeId, shown);
      if (selectedRef.current !== nodeId) return;
      const node = nodesRef.current.find((n) => n.id === nodeId);
      setText(shown ?? saver.latest(nodeId) ?? node?.content ?? "");
    },
    write: (nodeId, value) => {
      aiPreview.current.delete(nodeId);
      patchContent(nodeId, value);
      return applyText(nodeId, value);
    },
    edit: (nodeId, value) => {
      if (selectedRef.current === nodeId) setText(value);
      saver.edit(nodeId, value);
    },
    lock: (nodeId) => {
      aiLockRef.current = nodeId;
      setAiLockId(nodeId);
    },
    snapshot: async (nodeId, content, label) => {
      await callCommand("create_chapter_snapshot", { input: { chapterId: nodeId, content, label } });
    },
    relist: async () => {
      await relist();
    },
    reloadCharacters: async () => {
      const { projectId: forProject } = projectRef.current;
      try {
        const list = await callCommand("list_characters", { projectId: forProject });
        if (projectRef.current.projectId === forProject) setCharacters(list.map((c) => (c as { payload?: unknown }).payload));
      } catch (error) {
        console.error("Failed to load characters:", error);
      }
    },
    clearSelection: () => setSelection(null),
  };

  const current = {
    selectChapter,
    changeText,
    saveNow: () => void saver.flush(),
    setSelection,
    openCreate: (nodeType: string) => setCreateDialog({ open: true, title: "", nodeType }),
    setCreateTitle: (title: string) => setCreateDialog((old) => ({ ...old, title })),
    closeCreate: () => setCreateDialog(CLOSED_CREATE),
    handleCreate,
    handleQuickCreate,
    handleAddChild,
    startRename: (id: string) => setRenamingId(id),
    cancelRename: () => setRenamingId(null),
    handleRename,
    handleDuplicate,
    handleChangeType,
    handleMoveToSection,
    handleDelete,
    handleToggleCollapse,
    handleBinderDragEnd,
    handleCreateSnapshot,
    handleOpenSnapshots,
    closeSnapshots: () => setHistory(CLOSED_HISTORY),
    handleRestoreSnapshot,
    handleDeleteSnapshot,
    handleCreateNote,
    handleToggleNote,
    handleDeleteNote,
    setFocusMode: (on: boolean) => setFocusMode(on && selectedRef.current !== null),
    toggleFocusMode: () => setFocusMode((on) => !on && selectedRef.current !== null),
    toggleInspector: () => setInspectorOpen((on) => !on),
    handleSplitAtCursor,
    closeMilestone: () => setMilestone(null),
    handleScaffoldFromOutline: outline.handleScaffoldFromOutline,
    handleAddSceneFromOutline: outline.handleAddSceneFromOutline,
    ai,
  } satisfies DraftActions;
  const currentRef = useRef(current);
  useEffect(() => {
    currentRef.current = current;
  });
  // One object for the whole mount: the binder's props never change because of typing.
  const [actions] = useState<DraftActions>(() => {
    const stable = {} as Record<string, unknown>;
    for (const key of Object.keys(current)) {
      if (key === "ai") continue;
      stable[key] = (...args: unknown[]) => (currentRef.current as unknown as Record<string, (...a: unknown[]) => unknown>)[key](...args);
    }
    const stableAi = {} as Record<string, unknown>;
    for (const key of Object.keys(current.ai)) {
      stableAi[key] = (...args: unknown[]) => (currentRef.current.ai as unknown as Record<string, (...a: unknown[]) => unknown>)[key](...args);
    }
    stable.ai = stableAi;
    return stable as unknown as DraftActions;
  });

  const [flatten] = useState(structureMemo);
  const flat = useMemo(() => flatten(nodes), [flatten, nodes]);

  const value: SharedState = {
    live,
    projectId,
    project,
    nodes,
    loaded,
    flat,
    selectedId,
    selectedNode,
    busy,
    aiLocked: aiLockId !== null && aiLockId === selectedId,
    notes,
    characters,
    createDialog,
    renamingId,
    history,
    focusMode: focusMode && selectedNode !== null && isTextNode(selectedNode.nodeType),
    typewriterMode,
    inspectorOpen,
    milestone,
    outlineActs: outline.outlineActs,
    matchedScene: outline.matchedScene,
    addingSceneTitle: outline.addingSceneTitle,
    actions,
  };
  return <DraftContext.Provider value={value}>{children}</DraftContext.Provider>;
}
