// The dialog that adds a rule to the selected category or edits a rule's title, text and reference.
import { useId, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input, Label, Textarea } from "../../../components/ui/input";
import type { ConsistencyItem } from "../../../core/records/consistency-items";

export interface RuleFields {
  title: string;
  content: string;
  reference: string;
}

export interface RuleDialogProps {
  open: boolean;
  /** The rule being edited; null for a new rule. */
  editing: ConsistencyItem | null;
  onOpenChange: (open: boolean) => void;
  /** Resolves true when the rule was stored (the dialog then closes). */
  onSave: (fields: RuleFields) => Promise<boolean>;
}

/** The dialog; give it a fresh `key` per opening so its fields start from the rule. */
export function RuleDialog({ open, editing, onOpenChange, onSave }: RuleDialogProps) {
  const ids = { title: useId(), content: useId(), reference: useId() };
  const [fields, setFields] = useState<RuleFields>({
    title: editing?.title ?? "",
    content: editing?.content ?? "",
    reference: editing?.reference ?? "",
  });
  const [saving, setSaving] = useState(false);
  const ready = fields.title.trim() !== "" && fields.content.trim() !== "" && !saving;

  const submit = async () => {
    if (!ready) return;
    setSaving(true);
    const saved = await onSave(fields);
    setSaving(false);
    if (saved) onOpenChange(false);
  };

  const set = (key: keyof RuleFields) => (event: { target: { value: string } }) => setFields((old) => ({ ...old, [key]: event.target.value }));

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={`${editing ? "Edit" : "New"} Consistency Rule`}
      description="Define a rule that must be maintained throughout your story."
    >
      <form
        className="flex flex-col gap-4"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={ids.title}>Title</Label>
          <Input id={ids.title} value={fields.title} placeholder="e.g., Eye color - Elara" onChange={set("title")} />
        </div>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={ids.content}>Rule / Content</Label>
          <Textarea
            id={ids.content}
            rows={3}
            value={fields.content}
            placeholder="e.g., Elara's eyes are always described as violet, never blue..."
            onChange={set("content")}
          />
        </div>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={ids.reference}>Reference (optional)</Label>
          <Input id={ids.reference} value={fields.reference} placeholder="e.g., Chapter 1, paragraph 3" onChange={set("reference")} />
        </div>
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={!ready}>
            {editing ? "Save Changes" : "Create Rule"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
