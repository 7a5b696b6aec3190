// The commands behind the outline links, bound to one project: the sync, the scaffold and the
// single-scene add take these so they can be run against a scripted stand-in in tests.
import { callCommand } from "../../core/commands";
import type { OutlineSyncIo } from "./outline-sync";
import type { BinderIo } from "./scaffold";

/** The sync's commands for `projectId`. */
export function outlineSyncIo(projectId: string): OutlineSyncIo {
  return {
    listNodes: () => callCommand("list_chapters", { projectId }),
    getProject: () => callCommand("get_project", { id: projectId }),
    saveOutline: (outline) => callCommand("update_project", { id: projectId, input: { outline } }),
    linkNode: (nodeId, sceneId) => callCommand("update_chapter", { id: nodeId, input: { outlineSceneId: sceneId } }),
  };
}

/** The scaffold's and the single-scene add's commands for `projectId`. */
export function binderIo(projectId: string): BinderIo {
  return {
    projectId,
    listNodes: () => callCommand("list_chapters", { projectId }),
    createNode: (input) => callCommand("create_chapter", { input }),
    updateNode: (id, input) => callCommand("update_chapter", { id, input }),
    saveOutline: (outline) => callCommand("update_project", { id: projectId, input: { outline } }),
  };
}
