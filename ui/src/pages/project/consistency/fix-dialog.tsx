// The review of an AI fix: the passage as it stands beside the rewrite, applied only on "Apply Fix".
// It opens when the model answers, which may be while the writer types elsewhere (a rule), so it
// opens as a dialog that opens by itself.
import { Check, Loader2 } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import type { FixReview } from "./use-consistency-fix";

export interface FixDialogProps {
  review: FixReview | null;
  applying: boolean;
  onApply: () => void;
  onCancel: () => void;
}

function Column({ label, text, tint }: { label: string; text: string; tint: string }) {
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      <h4 className="text-sm font-semibold">{label}</h4>
      <div
        dir="auto"
        className={`max-h-72 overflow-y-auto rounded-md border p-3 text-sm leading-relaxed whitespace-pre-wrap [overflow-wrap:anywhere] ${tint}`}
        data-testid={`fix-${label.toLowerCase()}`}
      >
        {text}
      </div>
    </div>
  );
}

export function FixDialog({ review, applying, onApply, onCancel }: FixDialogProps) {
  return (
    <Dialog
      open={review !== null}
      onOpenChange={(open) => {
        if (!open) onCancel();
      }}
      title="Fix Consistency Contradiction"
      description={review ? `Review the AI-generated fix before applying it to "${review.chapterTitle}".` : undefined}
      className="max-h-[80vh] max-w-4xl overflow-y-auto"
      opensByItself
    >
      {review ? (
        <div className="flex min-w-0 flex-col gap-4">
          <div className="flex flex-col gap-1 [overflow-wrap:anywhere]">
            <p dir="auto" className="text-sm font-semibold">
              {review.finding.message}
            </p>
            <p dir="auto" className="text-sm text-muted-foreground">
              {review.finding.detail}
            </p>
          </div>
          <div className="grid gap-4 md:grid-cols-2">
            <Column label="Original" text={review.proposal.original} tint="border-destructive/40 bg-destructive/10" />
            <Column label="Revised" text={review.proposal.revised} tint="border-success/40 bg-success/10" />
          </div>
          <div className="flex justify-end gap-2">
            <Button variant="outline" disabled={applying} onClick={onCancel}>
              Cancel
            </Button>
            <Button disabled={applying || review.proposal.revised === ""} onClick={onApply}>
              {applying ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Check className="h-4 w-4" aria-hidden="true" />}
              {applying ? "Applying..." : "Apply Fix"}
            </Button>
          </div>
        </div>
      ) : null}
    </Dialog>
  );
}
