// The congratulation shown when a book reaches a milestone.
import { Trophy } from "lucide-react";
import { Button } from "./ui/button";
import { Dialog } from "./ui/dialog";

export interface MilestoneDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description: string;
  stat?: string;
}

export function MilestoneDialog({ open, onOpenChange, title, description, stat }: MilestoneDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={<span className="sr-only">{title}</span>} className="max-w-sm">
      <div className="flex flex-col items-center gap-3 text-center">
        <div className="flex h-16 w-16 items-center justify-center rounded-full bg-gradient-to-br from-amber-400 to-orange-500">
          <Trophy className="h-8 w-8 text-white" aria-hidden="true" />
        </div>
        <p className="text-2xl font-bold">{title}</p>
        {stat ? <p className="text-4xl font-bold text-primary">{stat}</p> : null}
        <p className="text-sm text-muted-foreground">{description}</p>
        <Button onClick={() => onOpenChange(false)}>Keep Going!</Button>
      </div>
    </Dialog>
  );
}
