// The saved versions of the open node: restore one, or delete it.
import { Loader2, Trash2 } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import type { DraftActions, SnapshotHistoryState } from "./draft-provider";

export function VersionHistoryDialog({ history, busy, actions }: { history: SnapshotHistoryState; busy: boolean; actions: DraftActions }) {
  return (
    <Dialog open={history.open} onOpenChange={(open) => !open && actions.closeSnapshots()} title="Version History" className="max-w-2xl">
      <div className="max-h-[60vh] overflow-y-auto">
        {history.loading ? (
          <div className="flex justify-center py-8" role="status" aria-label="Loading snapshots">
            <Loader2 className="h-6 w-6 animate-spin text-muted-foreground" aria-hidden="true" />
          </div>
        ) : history.snapshots.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">No snapshots yet. Click "Snapshot" to save a version.</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {history.snapshots.map((snapshot) => (
              <li key={snapshot.id} className="rounded-md border p-3">
                <div className="flex items-start gap-2">
                  <div className="min-w-0 flex-1">
                    <p className="text-sm font-medium [overflow-wrap:anywhere]">{snapshot.label || "Snapshot"}</p>
                    <p className="text-xs text-muted-foreground">
                      {snapshot.wordCount.toLocaleString()} words · {new Date(snapshot.createdAt).toLocaleString()}
                    </p>
                  </div>
                  <Button size="sm" variant="outline" disabled={busy} onClick={() => void actions.handleRestoreSnapshot(snapshot)}>
                    Restore
                  </Button>
                  <Button size="sm" variant="ghost" aria-label="Delete snapshot" onClick={() => void actions.handleDeleteSnapshot(snapshot)}>
                    <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
                  </Button>
                </div>
                <p className="mt-2 line-clamp-3 text-xs whitespace-pre-wrap text-muted-foreground [overflow-wrap:anywhere]">
                  {snapshot.content.slice(0, 200)}...
                </p>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="flex justify-end">
        <Button variant="outline" onClick={actions.closeSnapshots}>
          Close
        </Button>
      </div>
    </Dialog>
  );
}
