import { Dialog } from "./ui/dialog";

export interface ImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The import dialog for manuscripts and backups; its code is fetched the first time it opens. */
export function ImportDialog({ open, onOpenChange }: ImportDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Import">
      <p className="text-sm text-muted-foreground">Importing manuscripts and backups is not available yet.</p>
    </Dialog>
  );
}
