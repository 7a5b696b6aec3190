// The Draft tab's core: the book, the node list, the open node and its text, and the refs every
// operation reads at call time (operations outlive a render: timers, awaited calls). The provider
// builds it once per mount; the binder, snapshot, note and AI operations each take it. The editor
// text flows through here alone (`changeText` for typing, `applyText` for the tab's own writes), so
// nothing else writes a node's text behind the saver's back.
import { useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { withNode, type Chapter } from "../../../lib/binder-tree";
import { draftSaver, type SaveStatus } from "./draft-saver";

export interface EditorSelection {
  start: number;
  end: number;
  text: string;
}

/** What a binder change hands to whatever follows every change (the outline's sync joins there). */
export interface BinderChange {
  projectId: string;
  project: Project | null;
  nodes: Chapter[];
}

/**
 * A value that changes with every key press, kept outside React's context: a context change walks
 * every component below the provider (the whole binder) looking for readers, once per key.
 */
export class LiveValue<T> {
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

export interface LiveValues {
  text: LiveValue<string>;
  saveStatus: LiveValue<SaveStatus>;
  selection: LiveValue<EditorSelection | null>;
}

/** The tab's current state and its setters, one object for the whole mount. */
export interface DraftCore {
  projectRef: MutableRefObject<{ projectId: string; project: Project | null }>;
  nodesRef: MutableRefObject<Chapter[]>;
  selectedRef: MutableRefObject<string | null>;
  textRef: MutableRefObject<string>;
  /** The node an AI action owns, whose editor takes no typing. */
  aiLockRef: MutableRefObject<string | null>;
  /** Texts an AI action is writing into a node, shown while it grows and not saved. */
  aiPreview: Map<string, string>;
  /** Runs the outline's sync; set once the outline links are built. */
  syncOutlineRef: MutableRefObject<(() => Promise<void>) | null>;
  live: LiveValues;
  // The saver outlives the tab: a tab built again while a save waits shows the text last typed.
  saver: typeof draftSaver;
  setProject: (project: Project | null) => void;
  setNodes: (next: Chapter[]) => void;
  setSelectedId: (id: string | null) => void;
  setText: (next: string) => void;
  setSelection: (selection: EditorSelection | null) => void;
  setBusy: (busy: boolean) => void;
  setAiLockId: (id: string | null) => void;
  /** Puts a node's saved text into the list copy. */
  patchContent: (nodeId: string, content: string) => void;
  /** Reads the node list again; null when it failed or the tab moved to another book meanwhile. */
  relist: () => Promise<Chapter[] | null>;
  putNode: (node: Chapter) => void;
  /** The one place every successful binder change passes through. */
  binderChanged: () => void;
}

export interface DraftCoreState {
  core: DraftCore;
  project: Project | null;
  nodes: Chapter[];
  selectedId: string | null;
  busy: boolean;
  aiLockId: string | null;
}

export function useDraftCore(
  projectId: string,
  onBinderChange: ((change: BinderChange) => void | Promise<void>) | undefined,
): DraftCoreState {
  const [project, setProject] = useState<Project | null>(null);
  const [nodes, setNodesState] = useState<Chapter[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [aiLockId, setAiLockId] = useState<string | null>(null);
  const [live] = useState<LiveValues>(() => ({
    text: new LiveValue(""),
    saveStatus: new LiveValue<SaveStatus>("idle"),
    selection: new LiveValue<EditorSelection | null>(null),
  }));
  const [aiPreview] = useState(() => new Map<string, string>());
  const nodesRef = useRef(nodes);
  const selectedRef = useRef<string | null>(null);
  const textRef = useRef("");
  const aiLockRef = useRef<string | null>(null);
  const projectRef = useRef<{ projectId: string; project: Project | null }>({ projectId, project: null });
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

  const binderChanged = useCallback(() => {
    // The outline follows the binder: titles flow into it and new nodes inside linked parts join it.
    void syncOutlineRef.current?.();
    const hook = onBinderChangeRef.current;
    if (!hook) return;
    const { projectId: id, project: record } = projectRef.current;
    void Promise.resolve()
      .then(() => hook({ projectId: id, project: record, nodes: nodesRef.current }))
      .catch((error: unknown) => reportFailure(error, { failure: "Binder change follow-up failed", quiet: true }));
  }, []);

  const relist = useCallback(async (): Promise<Chapter[] | null> => {
    const { projectId: forProject } = projectRef.current;
    try {
      const list = await callCommand("list_chapters", { projectId: forProject });
      if (projectRef.current.projectId !== forProject) return null;
      setNodes(list);
      return list;
    } catch (error) {
      reportFailure(error, { failure: "Failed to load chapters" });
      return null;
    }
  }, [setNodes]);

  /**
   * Puts the node a command answered with into the list, as a fresh list would hold it: the
   * 2,000-node book is not read again for one node, and every other row keeps its object (and its
   * remembered word count).
   */
  const putNode = useCallback(
    (node: Chapter) => {
      if (node.projectId === projectRef.current.projectId) setNodes(withNode(nodesRef.current, node));
    },
    [setNodes],
  );

  const core = useMemo<DraftCore>(
    () => ({
      projectRef,
      nodesRef,
      selectedRef,
      textRef,
      aiLockRef,
      aiPreview,
      syncOutlineRef,
      live,
      saver: draftSaver,
      setProject,
      setNodes,
      setSelectedId,
      setText,
      setSelection: live.selection.set,
      setBusy,
      setAiLockId,
      patchContent,
      relist,
      putNode,
      binderChanged,
    }),
    [aiPreview, live, setNodes, setText, patchContent, relist, putNode, binderChanged],
  );
  return { core, project, nodes, selectedId, busy, aiLockId };
}

/** The node as the list holds it now: a row may hand over a copy from before the last save. */
export function freshNode(core: DraftCore, node: Chapter): Chapter {
  return core.nodesRef.current.find((n) => n.id === node.id) ?? node;
}

/** The newest text of a node: the editor's when open, else what waits to be saved, else the stored one. */
export function latestText(core: DraftCore, node: Chapter): string {
  return node.id === core.selectedRef.current ? core.textRef.current : (core.saver.latest(node.id) ?? node.content ?? "");
}

export function selectChapter(core: DraftCore, id: string): void {
  const { saver } = core;
  const leaving = core.selectedRef.current;
  if (leaving === id) return;
  if (leaving) {
    const unsaved = saver.latest(leaving);
    if (unsaved !== undefined) {
      core.patchContent(leaving, unsaved);
      void saver.flush(leaving);
    }
  }
  core.selectedRef.current = id;
  core.setSelectedId(id);
  const node = core.nodesRef.current.find((n) => n.id === id);
  core.setText(core.aiPreview.get(id) ?? saver.latest(id) ?? node?.content ?? "");
  saver.resetStatus();
  core.setSelection(null);
}

/** The writer's typing in the open node; `busy` is the tab's own write running as last drawn. */
export function changeText(core: DraftCore, busy: boolean, value: string): void {
  const id = core.selectedRef.current;
  if (!id || busy || core.aiLockRef.current === id) return;
  core.setText(value);
  core.saver.edit(id, value);
}

/** Puts a text of the tab's own into the open node and saves it at once; true when saved. */
export function applyText(core: DraftCore, nodeId: string, value: string): Promise<boolean> {
  if (core.selectedRef.current === nodeId) core.setText(value);
  return core.saver.write(nodeId, value);
}

/** Closes the open node (it was deleted): no text, no selection, no save status of its own. */
export function closeOpenNode(core: DraftCore): void {
  core.selectedRef.current = null;
  core.setSelectedId(null);
  core.setText("");
  core.setSelection(null);
}
