// The request dialog before a regeneration: optional notes that steer the model. The calling tab
// owns the notes, builds the prompt and runs the request; while it runs, the dialog stays open.
import { LoaderCircle, Sparkles } from "lucide-react";
import { useEffect, useId, useRef } from "react";
import { Button } from "./ui/button";
import { Dialog } from "./ui/dialog";
import { Label, Textarea } from "./ui/input";

const TEXTS = {
  notesLabel: "Notes for the AI (optional)",
  placeholder: "e.g. make the antagonist more sympathetic",
  help: "Leave blank to let the AI infer from existing context. Add a sentence or two if you want to steer the result.",
  cancel: "Cancel",
  generate: "Generate",
  generating: "Generating...",
};

export interface RegenerateDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  description: string;
  notesPlaceholder?: string;
  notes: string;
  onNotesChange: (notes: string) => void;
  isGenerating: boolean;
  onGenerate: () => void;
  generateLabel?: string;
}

export function RegenerateDialog({
  open,
  onOpenChange,
  title,
  description,
  notesPlaceholder,
  notes,
  onNotesChange,
  isGenerating,
  onGenerate,
  generateLabel,
}: RegenerateDialogProps) {
  const notesId = useId();
  const helpId = useId();
  const notesRef = useRef<HTMLTextAreaElement>(null);

  // The dialog takes the focus as it opens; the notes field takes it on the next frame.
  useEffect(() => {
    if (!open) return;
    const frame = requestAnimationFrame(() => notesRef.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [open]);

  // While generating, Escape, a click outside and the close button leave the dialog open.
  const requestOpenChange = (next: boolean) => {
    if (!next && isGenerating) return;
    onOpenChange(next);
  };

  return (
    <Dialog
      open={open}
      onOpenChange={requestOpenChange}
      title={
        <>
          <Sparkles className="h-5 w-5 text-primary" aria-hidden="true" />
          {title}
        </>
      }
      description={description}
    >
      <div className="grid gap-2">
        <Label htmlFor={notesId}>{TEXTS.notesLabel}</Label>
        <Textarea
          id={notesId}
          ref={notesRef}
          rows={4}
          value={notes}
          onChange={(event) => onNotesChange(event.target.value)}
          placeholder={notesPlaceholder ?? TEXTS.placeholder}
          aria-describedby={helpId}
          disabled={isGenerating}
        />
        <p id={helpId} className="text-xs text-muted-foreground">
          {TEXTS.help}
        </p>
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={() => onOpenChange(false)} disabled={isGenerating}>
          {TEXTS.cancel}
        </Button>
        <Button onClick={onGenerate} disabled={isGenerating}>
          {isGenerating ? (
            <>
              <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden="true" />
              {TEXTS.generating}
            </>
          ) : (
            (generateLabel ?? TEXTS.generate)
          )}
        </Button>
      </div>
    </Dialog>
  );
}
