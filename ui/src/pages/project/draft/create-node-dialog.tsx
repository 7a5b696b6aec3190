// The dialog that names a new binder node of the chosen type.
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input } from "../../../components/ui/input";
import { nodeTypeName } from "./binder-ops";
import type { CreateDialogState, DraftActions } from "./draft-provider";

export function CreateNodeDialog({ state, actions }: { state: CreateDialogState; actions: DraftActions }) {
  const name = nodeTypeName(state.nodeType);
  const blank = state.title.trim() === "";
  return (
    <Dialog open={state.open} onOpenChange={(open) => !open && actions.closeCreate()} title={`New ${name}`}>
      <Input
        autoFocus
        aria-label={`${name} title`}
        placeholder={`${name} title...`}
        value={state.title}
        onChange={(event) => actions.setCreateTitle(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void actions.handleCreate();
          }
        }}
      />
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={actions.closeCreate}>
          Cancel
        </Button>
        <Button disabled={blank} onClick={() => void actions.handleCreate()}>
          Create
        </Button>
      </div>
    </Dialog>
  );
}
