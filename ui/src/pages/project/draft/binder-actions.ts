// The binder's operations on the core: create, rename, duplicate, change of type, move, delete,
// fold, drag and split. Each reads the tab's current state through the core's refs, reports its
// own failure, and passes every change that worked through `binderChanged`.
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { canMoveNode, type Chapter } from "../../../lib/binder-tree";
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
import { closeOpenNode, freshNode, latestText, selectChapter, type DraftCore } from "./draft-core";

export interface CreateDialogState {
  open: boolean;
  title: string;
  nodeType: string;
}

export const CLOSED_CREATE: CreateDialogState = { open: false, title: "", nodeType: "CHAPTER" };

async function createNode(
  core: DraftCore,
  input: { title: string; nodeType: string; parentId?: string | null; content?: string },
  failure: string,
): Promise<Chapter | null> {
  const { projectId: forProject } = core.projectRef.current;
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
}

/** Creates the node the create dialog names, below the open node where its type belongs. */
export async function createFromDialog(core: DraftCore, dialog: CreateDialogState, close: () => void): Promise<void> {
  const title = dialog.title.trim();
  if (title === "") return;
  const list = core.nodesRef.current;
  const open = list.find((n) => n.id === core.selectedRef.current) ?? null;
  const parentId = placementParentId(list, open, dialog.nodeType);
  const created = await createNode(core, { title, nodeType: dialog.nodeType, parentId }, "Failed to create node");
  if (!created) return;
  close();
  core.putNode(created);
  selectChapter(core, created.id);
  core.binderChanged();
}

export async function quickCreate(core: DraftCore, title: string): Promise<void> {
  const created = await createNode(core, { title, nodeType: "CHAPTER" }, "Failed to create node");
  if (!created) return;
  core.putNode(created);
  selectChapter(core, created.id);
  core.binderChanged();
}

export async function addChild(core: DraftCore, node: Chapter, nodeType: string, startRename: (id: string) => void): Promise<void> {
  node = freshNode(core, node);
  const created = await createNode(core, { title: newChildTitle(nodeType), nodeType, parentId: node.id }, "Failed to add child");
  if (!created) return;
  // A folded parent opens so the new child can be named where it stands.
  if (node.collapsed) {
    const opened = await callCommand("toggle_collapsed", { id: node.id, collapsed: false }).then(
      () => true,
      () => false,
    );
    if (opened) core.putNode({ ...freshNode(core, node), collapsed: false });
  }
  core.putNode(created);
  selectChapter(core, created.id);
  startRename(created.id);
  core.binderChanged();
}

export async function renameNode(core: DraftCore, id: string, title: string, endRename: () => void): Promise<void> {
  const node = core.nodesRef.current.find((n) => n.id === id);
  const trimmed = title.trim();
  if (!node || trimmed === "" || trimmed === node.title) {
    endRename();
    return;
  }
  const result = await callOrReport("update_chapter", { id, input: { title: trimmed } }, { failure: "Failed to rename" });
  if (!result.ok) return;
  core.putNode(result.answer);
  endRename();
  core.binderChanged();
}

export async function duplicateNode(core: DraftCore, node: Chapter): Promise<void> {
  node = freshNode(core, node);
  const created = await createNode(
    core,
    { title: `${node.title} (copy)`, nodeType: node.nodeType, parentId: node.parentId, content: latestText(core, node) },
    "Failed to duplicate",
  );
  if (!created) return;
  core.putNode(created);
  notify.success("Duplicated");
  core.binderChanged();
}

export async function changeNodeType(core: DraftCore, node: Chapter, nodeType: string): Promise<void> {
  node = freshNode(core, node);
  if (node.nodeType === nodeType) return;
  const withText = { ...node, content: latestText(core, node) };
  if (
    typeChangeHidesProse(withText, nodeType) &&
    !window.confirm(
      `Change "${node.title.trim() || "this item"}" into a ${nodeTypeName(nodeType)}? Its text stays stored but leaves the manuscript's reading order, the word counts and exports.`,
    )
  ) {
    return;
  }
  const plan = typeChangePlan(core.nodesRef.current, node.id, nodeType);
  const parentId = plan.parentId ?? "";
  try {
    for (const childId of plan.movedChildIds) {
      await callCommand("update_chapter", { id: childId, input: { parentId } });
    }
    await callCommand("update_chapter", { id: node.id, input: { nodeType, parentId } });
  } catch (error) {
    reportFailure(error, { failure: "Failed to change type" });
    await core.relist();
    return;
  }
  await core.relist();
  core.binderChanged();
}

export async function moveToSection(core: DraftCore, node: Chapter, targetId: string | null): Promise<void> {
  node = freshNode(core, node);
  if ((node.parentId || null) === targetId) return;
  if (targetId !== null && !canMoveNode(node.id, targetId, core.nodesRef.current)) {
    notify.error("Can't move an item inside itself");
    return;
  }
  const moved = await callOrReport(
    "update_chapter",
    { id: node.id, input: { parentId: targetId ?? "" } },
    { failure: "Failed to move chapter", notice: "Failed to move" },
  );
  if (!moved.ok) return;
  const target = targetId ? core.nodesRef.current.find((n) => n.id === targetId) : undefined;
  await core.relist();
  notify.success(target ? `Moved to "${target.title}"` : "Moved to top level");
  core.binderChanged();
}

/** The ids of a node and everything below it. */
function subtreeIds(nodes: readonly Chapter[], rootId: string): Set<string> {
  const gone = new Set([rootId]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const n of nodes) {
      if (n.parentId && gone.has(n.parentId) && !gone.has(n.id)) {
        gone.add(n.id);
        grew = true;
      }
    }
  }
  return gone;
}

export async function deleteNode(core: DraftCore, node: Chapter): Promise<void> {
  node = freshNode(core, node);
  if (!window.confirm(deleteQuestion(core.nodesRef.current, node))) return;
  const result = await callOrReport("delete_chapter", { id: node.id }, { failure: "Failed to delete chapter" });
  if (!result.ok) return;
  // The node and everything below it are gone: their unsaved text has nowhere to go.
  const gone = subtreeIds(core.nodesRef.current, node.id);
  for (const id of gone) core.saver.forget(id);
  if (core.selectedRef.current && gone.has(core.selectedRef.current)) {
    closeOpenNode(core);
    core.saver.resetStatus();
  }
  await core.relist();
  core.binderChanged();
}

export async function toggleCollapse(core: DraftCore, node: Chapter): Promise<void> {
  node = freshNode(core, node);
  const toggled = await callOrReport("toggle_collapsed", { id: node.id, collapsed: !node.collapsed }, { failure: "Failed to toggle collapse", quiet: true });
  if (!toggled.ok) return;
  await core.relist();
}

export async function dropNode(core: DraftCore, draggedId: string, targetId: string): Promise<void> {
  const order = reorderAfterDrop(core.nodesRef.current, draggedId, targetId);
  if (!order) return;
  // The rows take their new places at once; the re-list confirms them.
  const position = new Map(order.chapterIds.map((id, at) => [id, at]));
  core.setNodes(core.nodesRef.current.map((n) => (position.has(n.id) ? { ...n, sortOrder: position.get(n.id)! } : n)));
  const result = await callOrReport(
    "reorder_chapters",
    { projectId: core.projectRef.current.projectId, parentId: order.parentId, chapterIds: order.chapterIds },
    { failure: "Failed to reorder chapters" },
  );
  await core.relist();
  if (result.ok) core.binderChanged();
}

/** Cuts the open node at the caret into two siblings, after a snapshot of the whole text. */
export async function splitAtCursor(core: DraftCore, caret: number | null): Promise<void> {
  const id = core.selectedRef.current;
  const node = core.nodesRef.current.find((n) => n.id === id);
  const whole = core.textRef.current;
  if (!id || !node || whole.trim() === "" || core.aiLockRef.current === id) return;
  const parts = splitText(whole, caret);
  if (!parts) {
    notify.error("Place your cursor where you want to split");
    return;
  }
  if (!window.confirm("Split chapter at cursor position? A snapshot will be saved first.")) return;
  const { projectId: forProject } = core.projectRef.current;
  const { saver } = core;
  core.setBusy(true);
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
    if (core.selectedRef.current === id) core.setText(parts.first);
    core.patchContent(id, parts.first);
    await core.relist();
    selectChapter(core, created.id);
    notify.success("Chapter split successfully");
    core.binderChanged();
  } catch (error) {
    reportFailure(error, { failure: "Failed to split chapter" });
    await core.relist();
  } finally {
    core.setBusy(false);
  }
}
