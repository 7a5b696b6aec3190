// The change-review dialog after a regeneration: the model's proposal field by field, before and
// after, to accept or reject. The calling tab computes the fields and stores an accepted result.
import { FileDiff, LoaderCircle } from "lucide-react";
import { Button } from "./ui/button";
import { Dialog } from "./ui/dialog";

export interface ChangeField {
  label: string;
  before: string;
  after: string;
}

const TEXTS = {
  description: "Review the proposed changes field by field. Accept to commit, Reject to discard.",
  noChanges: "No changes detected.",
  unchanged: "(unchanged)",
  emptyUnchanged: "— empty —",
  emptySide: "empty",
  before: "Before",
  after: "After",
  reject: "Reject",
  accept: "Accept",
  applying: "Applying...",
};

/** "(m of n fields changed)", "field" when n is 1. */
export function changeCountText(fields: ChangeField[]): string {
  const changed = fields.filter((f) => f.before !== f.after).length;
  return `(${changed} of ${fields.length} field${fields.length === 1 ? "" : "s"} changed)`;
}

const isBlank = (text: string) => text.trim() === "";

function Side({ heading, text, tint }: { heading: string; text: string; tint: string }) {
  return (
    <div className={`min-w-0 rounded-md border p-2 ${tint}`}>
      <div className="mb-1 text-xs font-medium text-muted-foreground">{heading}</div>
      {isBlank(text) ? (
        <div className="text-sm text-muted-foreground italic">{TEXTS.emptySide}</div>
      ) : (
        <div className="text-sm break-words whitespace-pre-wrap">{text}</div>
      )}
    </div>
  );
}

function FieldBlock({ field }: { field: ChangeField }) {
  const unchanged = field.before === field.after;
  return (
    <li className="grid gap-2">
      <h3 className="text-sm font-semibold">
        {field.label}
        {unchanged ? <span className="ml-2 text-xs font-normal text-muted-foreground">{TEXTS.unchanged}</span> : null}
      </h3>
      {unchanged ? (
        <div className="text-sm break-words whitespace-pre-wrap text-muted-foreground">
          {isBlank(field.before) ? TEXTS.emptyUnchanged : field.before}
        </div>
      ) : (
        <div className="grid grid-cols-2 gap-2">
          <Side heading={TEXTS.before} text={field.before} tint="border-danger/30 bg-danger/10" />
          <Side heading={TEXTS.after} text={field.after} tint="border-success/30 bg-success/10" />
        </div>
      )}
    </li>
  );
}

export interface ChangeReviewDialogProps {
  open: boolean;
  /** Receives opening changes; a close by Escape, a click outside or the close button is a reject. */
  onOpenChange: (open: boolean) => void;
  title: string;
  badge?: string;
  fields: ChangeField[];
  isApplying: boolean;
  onAccept: () => void;
  onReject: () => void;
}

export function ChangeReviewDialog({ open, onOpenChange, title, badge, fields, isApplying, onAccept, onReject }: ChangeReviewDialogProps) {
  const requestOpenChange = (next: boolean) => {
    if (next) onOpenChange(true);
    else if (!isApplying) onReject();
  };

  return (
    <Dialog
      open={open}
      onOpenChange={requestOpenChange}
      className="max-w-3xl"
      title={
        <>
          <FileDiff className="h-5 w-5 text-primary" aria-hidden="true" />
          {title}
          {badge ? (
            <span className="rounded-full border px-2 py-0.5 text-xs font-medium text-muted-foreground">{badge}</span>
          ) : null}
        </>
      }
      description={`${TEXTS.description} ${changeCountText(fields)}`}
    >
      {fields.length === 0 ? (
        <p className="text-sm text-muted-foreground">{TEXTS.noChanges}</p>
      ) : (
        <ul className="grid max-h-[60vh] gap-4 overflow-y-auto pr-1">
          {fields.map((field, index) => (
            <FieldBlock key={`${index}-${field.label}`} field={field} />
          ))}
        </ul>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onReject} disabled={isApplying}>
          {TEXTS.reject}
        </Button>
        <Button onClick={onAccept} disabled={isApplying}>
          {isApplying ? (
            <>
              <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden="true" />
              {TEXTS.applying}
            </>
          ) : (
            TEXTS.accept
          )}
        </Button>
      </div>
    </Dialog>
  );
}
