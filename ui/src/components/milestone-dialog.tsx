// The congratulation for a milestone reached: a trophy, the title, the figure and one button. It
// comes after a save or an export the writer did not wait for, so it opens by itself: while the
// writer types it shows without taking the focus, and no key meant for the text presses its button.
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
    <Dialog open={open} onOpenChange={onOpenChange} title={<span className="sr-only">{title}</span>} className="max-w-sm" opensByItself>
      <div className="flex flex-col items-center gap-3 text-center">
        <div className="flex h-16 w-16 items-center justify-center rounded-full bg-gradient-to-br from-amber-400 to-orange-500 text-white shadow-md">
          <Trophy className="h-8 w-8" aria-hidden="true" />
        </div>
        <p className="text-2xl font-bold" aria-hidden="true">
          {title}
        </p>
        {stat ? <p className="text-4xl font-extrabold text-primary">{stat}</p> : null}
        <p className="text-sm text-muted-foreground">{description}</p>
        <Button className="mt-2" onClick={() => onOpenChange(false)}>
          Keep Going!
        </Button>
      </div>
    </Dialog>
  );
}
