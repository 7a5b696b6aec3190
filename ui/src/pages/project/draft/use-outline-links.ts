// The Draft tab's links to the outline: the sync after every binder change (one run at a time),
// building the binder from the outline, adding one outline scene, and the outline scene that
// belongs to the open node. The provider hands in its state and setters; results that arrive for a
// book the tab has left are dropped.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import type { Project } from "../../../core/records/projects";
import type { Chapter } from "../../../lib/binder-tree";
import { findMatchedScene, type MatchedScene } from "../../../lib/outline/matched-scene";
import { storedActs, type StoredAct } from "../../../lib/outline/outline";
import { binderIo, outlineSyncIo } from "../../../lib/outline/outline-io";
import { serialRunner, syncOutlineFromBinder } from "../../../lib/outline/outline-sync";
import { ADD_SCENE_FAILED, addSceneFromOutline, scaffoldFromOutline, scaffoldNotice } from "../../../lib/outline/scaffold";

export interface OutlineLinksInput {
  projectId: string;
  project: Project | null;
  nodes: Chapter[];
  selectedNode: Chapter | null;
  /** The book the tab shows now. */
  currentProjectId: () => string;
  /** The tab's node list now. */
  currentNodes: () => Chapter[];
  setProject: (project: Project) => void;
  setNodes: (nodes: Chapter[]) => void;
  /** Re-reads the node list into the tab. */
  relist: () => Promise<unknown>;
  selectChapter: (id: string) => void;
}

export interface OutlineLinks {
  /** The outline's acts as the tab holds them (not normalised); none without an outline. */
  outlineActs: StoredAct[];
  matchedScene: MatchedScene | null;
  /** Starts a sync run (or schedules one after the run going on). */
  syncOutline: () => Promise<void>;
  handleScaffoldFromOutline: () => Promise<void>;
  handleAddSceneFromOutline: (act: { id?: string | null; title?: unknown }, scene: { id?: string | null; title: string }) => Promise<void>;
  /** The title of the scene being added, while one is. */
  addingSceneTitle: string | null;
}

export function useOutlineLinks(input: OutlineLinksInput): OutlineLinks {
  const { projectId, project, nodes, selectedNode } = input;
  const latest = useRef(input);
  useEffect(() => {
    latest.current = input;
  });
  const [addingSceneTitle, setAddingSceneTitle] = useState<string | null>(null);

  // One runner per book: a run for the book the writer left finishes without touching this one.
  const syncOutline = useMemo(
    () =>
      serialRunner(() =>
        syncOutlineFromBinder(outlineSyncIo(projectId), {
          onProject: (record) => {
            if (latest.current.currentProjectId() === projectId) latest.current.setProject(record);
          },
          onNodes: (list) => {
            if (latest.current.currentProjectId() === projectId) latest.current.setNodes(list);
          },
        }),
      ),
    [projectId],
  );

  const handleScaffoldFromOutline = useCallback(async () => {
    const now = latest.current;
    const forProject = now.projectId;
    const outcome = await scaffoldFromOutline({
      outline: now.project?.outline,
      nodes: now.currentNodes(),
      io: binderIo(forProject),
      confirm: (question) => window.confirm(question),
      onProject: (record) => {
        if (latest.current.currentProjectId() === forProject) latest.current.setProject(record);
      },
    });
    if (latest.current.currentProjectId() !== forProject) return;
    if (outcome.kind === "done" || outcome.kind === "failed") await latest.current.relist();
    const notice = scaffoldNotice(outcome);
    if (!notice) return;
    if (notice.kind === "success") notify.success(notice.text);
    else if (notice.kind === "info") notify.message(notice.text);
    else notify.error(notice.text);
  }, []);

  const handleAddSceneFromOutline = useCallback(
    async (act: { id?: string | null; title?: unknown }, scene: { id?: string | null; title: string }) => {
      const now = latest.current;
      const forProject = now.projectId;
      setAddingSceneTitle(scene.title);
      try {
        const chapter = await addSceneFromOutline(binderIo(forProject), now.currentNodes(), act, scene);
        if (latest.current.currentProjectId() !== forProject) return;
        if (!chapter) {
          notify.error(ADD_SCENE_FAILED);
          return;
        }
        await latest.current.relist();
        latest.current.selectChapter(chapter.id);
      } finally {
        setAddingSceneTitle(null);
      }
    },
    [],
  );

  const outlineActs = useMemo(() => storedActs(project?.outline), [project]);
  const matchedScene = useMemo(() => findMatchedScene(project?.outline, selectedNode, nodes), [project, selectedNode, nodes]);

  return { outlineActs, matchedScene, syncOutline, handleScaffoldFromOutline, handleAddSceneFromOutline, addingSceneTitle };
}
