// The dialog that adds or edits one timeline event.
import { Loader2 } from "lucide-react";
import { useId, useMemo, useState, type ReactNode } from "react";
import { notify } from "../../../components/notifications";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input, Label, Select, Textarea } from "../../../components/ui/input";
import type { Chapter } from "../../../core/records/chapters";
import { TIMELINE_MODES, type TimelineEvent, type TimelineMode } from "../../../core/records/timeline-events";
import { linkableNodes, modeLabel, type CharacterChoice, type EventForm } from "./timeline-events";

interface Props {
  open: boolean;
  /** The event being edited; null for a new one. */
  editing: TimelineEvent | null;
  initial: EventForm;
  nodes: Chapter[];
  characters: CharacterChoice[];
  onClose: () => void;
  /** Saves the form; answers whether it was saved (the dialog then closes). */
  onSave: (form: EventForm) => Promise<boolean>;
}

function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children(id)}
    </div>
  );
}

export function TimelineEventDialog({ open, editing, initial, nodes, characters, onClose, onSave }: Props) {
  const [form, setForm] = useState(initial);
  const [saving, setSaving] = useState(false);
  const set = (change: Partial<EventForm>) => setForm((old) => ({ ...old, ...change }));
  const linkable = useMemo(() => linkableNodes(nodes), [nodes]);

  const save = async () => {
    if (form.title.trim() === "") {
      notify.error("Title is required");
      return;
    }
    setSaving(true);
    try {
      if (await onSave(form)) onClose();
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next && !saving) onClose();
      }}
      title={editing ? "Edit Event" : "New Event"}
      description={editing ? "Update the details of this timeline event." : "Add a new event to your story's timeline."}
    >
      <form
        className="flex flex-col gap-4"
        onSubmit={(submitted) => {
          submitted.preventDefault();
          void save();
        }}
      >
        <Field label="Title *">
          {(id) => <Input id={id} value={form.title} placeholder="The battle at Redwater Ford" onChange={(e) => set({ title: e.target.value })} />}
        </Field>
        <Field label="Description">
          {(id) => (
            <Textarea id={id} rows={3} value={form.description} placeholder="What happens in this event?" onChange={(e) => set({ description: e.target.value })} />
          )}
        </Field>
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label="Event Date">
            {(id) => <Input id={id} value={form.eventDate} placeholder="Year 1142, Dawn, etc." onChange={(e) => set({ eventDate: e.target.value })} />}
          </Field>
          <Field label="Mode">
            {(id) => (
              <Select id={id} value={form.mode} onChange={(e) => set({ mode: e.target.value as TimelineMode })}>
                {TIMELINE_MODES.map((mode) => (
                  <option key={mode} value={mode}>
                    {modeLabel(mode)}
                  </option>
                ))}
              </Select>
            )}
          </Field>
        </div>
        <Field label="Linked Chapter">
          {(id) => (
            <Select id={id} value={form.linkedChapterId} onChange={(e) => set({ linkedChapterId: e.target.value })}>
              <option value="">None</option>
              {linkable.map((node) => (
                <option key={node.id} value={node.id}>
                  {node.title}
                </option>
              ))}
              {/* A link to a node that is not listed stays as it is unless the writer changes it. */}
              {form.linkedChapterId && !linkable.some((n) => n.id === form.linkedChapterId) ? (
                <option value={form.linkedChapterId}>Unknown</option>
              ) : null}
            </Select>
          )}
        </Field>
        <Field label="Linked Character">
          {(id) => (
            <Select id={id} value={form.linkedCharacterId} onChange={(e) => set({ linkedCharacterId: e.target.value })}>
              <option value="">None</option>
              {characters.map((character) => (
                <option key={character.id} value={character.id}>
                  {character.name}
                </option>
              ))}
              {form.linkedCharacterId && !characters.some((c) => c.id === form.linkedCharacterId) ? (
                <option value={form.linkedCharacterId}>Unknown</option>
              ) : null}
            </Select>
          )}
        </Field>
        <div className="flex justify-end gap-2">
          <Button variant="outline" disabled={saving} onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={saving}>
            {saving ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : null}
            Save
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
