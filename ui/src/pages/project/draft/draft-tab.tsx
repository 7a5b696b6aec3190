// The Draft tab: the binder on the left, the editor in the middle, the inspector on the right
// when switched on, and the tab's dialogs and focus mode above them.
import { memo, useMemo } from "react";
import { MilestoneDialog } from "../../../components/milestone-dialog";
import { TooltipProvider } from "../../../components/ui/tooltip";
import { useShortcuts } from "../../../hooks/use-shortcuts";
import { isTextNode } from "../../../lib/binder-tree";
import type { WorkspaceTabProps } from "../tab-props";
import { BinderPanel } from "./binder-panel";
import { CoachDialog, CustomEditDialog, PlaceholderDialog, ReviewDialog } from "./ai-dialogs";
import { CreateNodeDialog } from "./create-node-dialog";
import { DraftAiProvider } from "./draft-ai";
import { DraftProvider, useDraft, useDraftLayout } from "./draft-provider";
import { EditorColumn } from "./editor-column";
import { FocusMode } from "./focus-mode";
import { Inspector } from "./inspector";
import { RevisionHelperDialog } from "./revision-helper-dialog";
import { VersionHistoryDialog } from "./version-history-dialog";

/** The custom edit dialog follows the editor's selection: only it reads the live values. */
function CustomEditForSelection() {
  const { selection } = useDraft();
  // The same element while the selection stays: a key press does not redraw the dialog.
  return useMemo(() => <CustomEditDialog selection={selection} />, [selection]);
}

/**
 * The AI features' dialogs read their own state: apart from the layout, so that a chapter switch
 * (which draws the layout again) does not draw them again while they are closed.
 */
const AiDialogs = memo(function AiDialogs() {
  return (
    <>
      <ReviewDialog />
      <CustomEditForSelection />
      <PlaceholderDialog />
      <CoachDialog />
      <RevisionHelperDialog />
    </>
  );
});
const MemoCreateNodeDialog = memo(CreateNodeDialog);
const MemoVersionHistoryDialog = memo(VersionHistoryDialog);

function DraftLayout() {
  // The layout does not follow the text: typing redraws only the parts that show it.
  const draft = useDraftLayout();
  const { actions } = draft;
  const shortcuts = useMemo(() => ({ "ctrl+shift+f": actions.toggleFocusMode, "ctrl+s": actions.saveNow }), [actions]);
  useShortcuts(shortcuts);
  const textOpen = draft.selectedNode !== null && isTextNode(draft.selectedNode.nodeType);
  return (
    // The text fields under it show the open chapter: its own Undo and Redo (lib/field-history.ts).
    <div className="flex h-full min-h-0 w-full overflow-hidden" data-record={draft.selectedId ?? undefined}>
      <BinderPanel
        nodes={draft.nodes}
        loaded={draft.loaded}
        flat={draft.flat}
        selectedId={draft.selectedId}
        renamingId={draft.renamingId}
        notes={draft.notes}
        outline={draft.project?.outline}
        outlineHasActs={draft.outlineActs.length > 0}
        addingSceneTitle={draft.addingSceneTitle}
        actions={actions}
      />
      <EditorColumn />
      {draft.inspectorOpen && textOpen ? <Inspector /> : null}
      <MemoCreateNodeDialog state={draft.createDialog} actions={actions} />
      <MemoVersionHistoryDialog history={draft.history} busy={draft.busy || draft.aiLocked} actions={actions} />
      {draft.milestone ? (
        <MilestoneDialog
          open
          onOpenChange={(open) => !open && actions.closeMilestone()}
          title={draft.milestone.title}
          description={draft.milestone.description}
          stat={draft.milestone.stat}
        />
      ) : null}
      <FocusMode />
      <AiDialogs />
    </div>
  );
}

export function DraftTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  return (
    <DraftProvider projectId={projectId}>
      <DraftAiProvider>
        <TooltipProvider delayDuration={300}>
          <DraftLayout />
        </TooltipProvider>
      </DraftAiProvider>
    </DraftProvider>
  );
}

export { prefetchNodeList } from "./draft-prefetch";
