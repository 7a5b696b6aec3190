// The dialog that links the open character to another one of the cast, or edits such a link.
import { useEffect, useId, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Label, Select, Textarea } from "../../../components/ui/input";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import { isDirectionalRelationshipType, relationshipLabel, relationshipTypeOrder } from "../../../lib/relationships";
import { listName } from "./character-list";
import type { LinkInput } from "./link-actions";

export interface LinkDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The stored name of the open character (empty when it has none). */
  characterName: string;
  candidates: Character[];
  /** The link being edited, with its partner; null for a new link. */
  editing: { relationship: CharacterRelationship; partnerId: string } | null;
  onSave: (partnerId: string, input: LinkInput) => Promise<boolean>;
}

export function LinkDialog({ open, onOpenChange, characterName, candidates, editing, onSave }: LinkDialogProps) {
  const ids = { partner: useId(), type: useId(), description: useId(), dynamics: useId(), history: useId() };
  const [partnerId, setPartnerId] = useState("");
  const [input, setInput] = useState<LinkInput>({ type: "FAMILY", description: "", dynamics: "", history: "" });
  const [saving, setSaving] = useState(false);

  // Every opening starts from the link being edited, or from an empty family link.
  useEffect(() => {
    if (!open) return;
    const r = editing?.relationship;
    setPartnerId(editing?.partnerId ?? "");
    setInput({ type: r?.type ?? "FAMILY", description: r?.description ?? "", dynamics: r?.dynamics ?? "", history: r?.history ?? "" });
    setSaving(false);
  }, [open, editing]);

  const change = (key: keyof LinkInput, value: string) => setInput((old) => ({ ...old, [key]: value }));
  const types = relationshipTypeOrder.includes(input.type as never) ? relationshipTypeOrder : [...relationshipTypeOrder, input.type];

  const save = async () => {
    setSaving(true);
    const stored = await onSave(partnerId, input);
    setSaving(false);
    if (stored) onOpenChange(false);
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (saving ? undefined : onOpenChange(next))}
      title={editing ? "Edit relationship" : "Link character"}
      description={`Connect ${characterName || "this character"} to someone else in your cast. Links are shared by both characters and are given to the AI as established facts.`}
    >
      <div className="grid gap-3">
        <div className="grid gap-1.5">
          <Label htmlFor={ids.partner}>Character</Label>
          <Select id={ids.partner} value={partnerId} disabled={editing !== null} onChange={(event) => setPartnerId(event.target.value)}>
            <option value="" disabled>
              Choose a character...
            </option>
            {candidates.map((c) => (
              <option key={c.id} value={c.id}>
                {listName(c.payload)}
              </option>
            ))}
          </Select>
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor={ids.type}>Type</Label>
          <Select id={ids.type} value={input.type} onChange={(event) => change("type", event.target.value)}>
            {types.map((type) => (
              <option key={type} value={type}>
                {relationshipLabel(type)}
              </option>
            ))}
          </Select>
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor={ids.description}>Description</Label>
          <Textarea
            id={ids.description}
            rows={2}
            className="min-h-0"
            value={input.description}
            onChange={(event) => change("description", event.target.value)}
            placeholder={
              isDirectionalRelationshipType(input.type)
                ? 'Say which way round it goes, e.g. "Thomas mentors Evie"'
                : "e.g. estranged siblings, reunited after their mother's death"
            }
          />
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor={ids.dynamics}>Dynamics</Label>
          <Textarea id={ids.dynamics} rows={2} className="min-h-0" value={input.dynamics} onChange={(event) => change("dynamics", event.target.value)} placeholder="How they behave around each other" />
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor={ids.history}>History</Label>
          <Textarea id={ids.history} rows={2} className="min-h-0" value={input.history} onChange={(event) => change("history", event.target.value)} placeholder="What happened between them before the story begins" />
        </div>
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={() => onOpenChange(false)} disabled={saving}>
          Cancel
        </Button>
        <Button onClick={() => void save()} disabled={partnerId === "" || saving}>
          {saving ? "Saving..." : editing ? "Save" : "Link"}
        </Button>
      </div>
    </Dialog>
  );
}
