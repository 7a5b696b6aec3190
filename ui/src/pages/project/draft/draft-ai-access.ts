// What the AI features may do with the tab's nodes and editor, built on the core. Each entry reads
// or writes one node by id, never "whatever is open".
import { callOrReport } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import { NO_SUCH_ROW } from "../../../core/records/chapters";
import type { Project } from "../../../core/records/projects";
import { errorText } from "../../../lib/error-text";
import type { Chapter } from "../../../lib/binder-tree";
import { applyText, latestText, type DraftCore } from "./draft-core";
import { characterPayloads } from "./use-draft-load";

export interface DraftAiAccess {
  /** The open node, its text and the current book, read at call time. */
  peek: () => { nodeId: string | null; node: Chapter | null; text: string; nodes: Chapter[]; projectId: string; project: Project | null };
  /** A node's newest text (the editor's when open, else what waits to be saved, else stored); null when the node is gone. */
  latestText: (nodeId: string) => string | null;
  /**
   * A node's text as stored now, or as waiting to be saved; null when the node is gone. Read from the
   * core, so a change made while the tab was not shown (a consistency fix) counts. Rejects when the
   * node cannot be read.
   */
  storedText: (nodeId: string) => Promise<string | null>;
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

export function draftAiAccess(core: DraftCore, setCharacters: (characters: unknown[]) => void): DraftAiAccess {
  const { nodesRef, selectedRef, projectRef, aiPreview, saver } = core;
  const nodeById = (nodeId: string | null) => nodesRef.current.find((n) => n.id === nodeId);
  return {
    peek: () => ({
      nodeId: selectedRef.current,
      node: nodeById(selectedRef.current) ?? null,
      text: core.textRef.current,
      nodes: nodesRef.current,
      projectId: projectRef.current.projectId,
      project: projectRef.current.project,
    }),
    latestText: (nodeId) => {
      const node = nodeById(nodeId);
      return node ? latestText(core, node) : null;
    },
    storedText: async (nodeId) => {
      const waiting = saver.latest(nodeId);
      if (waiting !== undefined) return waiting;
      let stored: string;
      try {
        stored = (await callCommand("get_chapter", { id: nodeId })).content ?? "";
      } catch (error) {
        if (errorText(error) === NO_SUCH_ROW) return null;
        throw error;
      }
      // Typed while the stored copy was read: newer still.
      return saver.latest(nodeId) ?? stored;
    },
    showText: (nodeId, shown) => {
      if (shown === null) aiPreview.delete(nodeId);
      else aiPreview.set(nodeId, shown);
      if (selectedRef.current !== nodeId) return;
      core.setText(shown ?? saver.latest(nodeId) ?? nodeById(nodeId)?.content ?? "");
    },
    write: (nodeId, value) => {
      aiPreview.delete(nodeId);
      core.patchContent(nodeId, value);
      return applyText(core, nodeId, value);
    },
    edit: (nodeId, value) => {
      if (selectedRef.current === nodeId) core.setText(value);
      saver.edit(nodeId, value);
    },
    lock: (nodeId) => {
      core.aiLockRef.current = nodeId;
      core.setAiLockId(nodeId);
    },
    snapshot: async (nodeId, content, label) => {
      await callCommand("create_chapter_snapshot", { input: { chapterId: nodeId, content, label } });
    },
    relist: async () => {
      await core.relist();
    },
    reloadCharacters: async () => {
      const { projectId: forProject } = projectRef.current;
      const listed = await callOrReport("list_characters", { projectId: forProject }, { failure: "Failed to load characters", quiet: true });
      if (listed.ok && projectRef.current.projectId === forProject) setCharacters(characterPayloads(listed.answer));
    },
    clearSelection: () => core.setSelection(null),
  };
}
