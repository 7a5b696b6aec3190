// The notes at the foot of the binder: the open node's notes and the unattached ones, each with a
// resolve toggle and a delete button, and a row to add one.
import { Check, ChevronDown, ChevronRight, Circle, Plus, Trash2 } from "lucide-react";
import { memo, useState } from "react";
import { Button } from "../../../components/ui/button";
import { Input } from "../../../components/ui/input";
import type { SceneNote } from "../../../core/records/chapters";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import { visibleNotes } from "./binder-ops";
import type { DraftActions } from "./draft-provider";

export const NOTE_TYPES = ["todo", "reminder", "question", "idea"] as const;

/** The colour of a note type: text and chip background. */
export const NOTE_COLOURS: Record<string, { text: string; chip: string }> = {
  todo: { text: "text-warning-strong", chip: "bg-warning text-warning-foreground" },
  reminder: { text: "text-info-strong", chip: "bg-info text-white" },
  question: { text: "text-primary", chip: "bg-primary text-primary-foreground" },
  idea: { text: "text-success-strong", chip: "bg-success text-success-foreground" },
};

interface NotesPanelProps {
  notes: SceneNote[];
  selectedId: string | null;
  actions: DraftActions;
}

function NotesPanelView({ notes, selectedId, actions }: NotesPanelProps) {
  const [expanded, setExpanded] = useState(false);
  const [adding, setAdding] = useState(false);
  const [content, setContent] = useState("");
  const [noteType, setNoteType] = useState<string>("todo");
  const unresolved = notes.filter((n) => !n.resolved).length;
  const shown = visibleNotes(notes, selectedId);

  const add = async () => {
    if (content.trim() === "") return;
    if (await actions.handleCreateNote(content, noteType)) {
      setContent("");
      setAdding(false);
    }
  };

  return (
    <section aria-label="Notes" className="border-t">
      <div className="flex items-center gap-1 px-2 py-1.5">
        <button
          type="button"
          aria-expanded={expanded}
          className={joinClassNames("flex flex-1 items-center gap-1 rounded px-1 text-sm font-medium", focusRingClass)}
          onClick={() => setExpanded((v) => !v)}
        >
          {expanded ? <ChevronDown className="h-3.5 w-3.5" aria-hidden="true" /> : <ChevronRight className="h-3.5 w-3.5" aria-hidden="true" />}
          Notes
          {unresolved > 0 ? (
            <span className="ml-1 rounded-full bg-muted px-1.5 text-xs text-muted-foreground" aria-label={`${unresolved} open`}>
              {unresolved}
            </span>
          ) : null}
        </button>
        <Button
          variant="ghost"
          size="sm"
          className="h-7 px-2"
          onClick={() => {
            setAdding(true);
            setExpanded(true);
          }}
        >
          <Plus className="h-3.5 w-3.5" aria-hidden="true" />
          Add note
        </Button>
      </div>
      {expanded ? (
        <div className="max-h-64 overflow-y-auto px-2 pb-2">
          {adding ? (
            <div className="mb-2 flex flex-col gap-1.5 rounded-md border p-2">
              <div className="flex flex-wrap gap-1" role="radiogroup" aria-label="Note type">
                {NOTE_TYPES.map((type) => (
                  <button
                    key={type}
                    type="button"
                    role="radio"
                    aria-checked={noteType === type}
                    className={joinClassNames(
                      "rounded-full px-2 py-0.5 text-xs",
                      noteType === type ? NOTE_COLOURS[type].chip : "bg-muted text-muted-foreground",
                      focusRingClass,
                    )}
                    onClick={() => setNoteType(type)}
                  >
                    {type}
                  </button>
                ))}
              </div>
              <div className="flex gap-1">
                <Input
                  autoFocus
                  value={content}
                  placeholder="Note..."
                  aria-label="Note text"
                  className="h-8 text-sm"
                  onChange={(event) => setContent(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") {
                      event.preventDefault();
                      void add();
                    } else if (event.key === "Escape") {
                      event.preventDefault();
                      setAdding(false);
                    }
                  }}
                />
                <Button size="sm" disabled={content.trim() === ""} onClick={() => void add()}>
                  Add
                </Button>
              </div>
            </div>
          ) : null}
          {shown.length === 0 ? (
            <p className="px-1 py-2 text-xs text-muted-foreground">{selectedId ? "No notes for this chapter" : "No notes"}</p>
          ) : (
            <ul className="flex flex-col gap-1">
              {shown.map((note) => (
                <li key={note.id} className="group flex items-start gap-1.5 text-sm">
                  <button
                    type="button"
                    aria-label={note.resolved ? `Reopen note: ${note.content}` : `Resolve note: ${note.content}`}
                    aria-pressed={note.resolved}
                    className={joinClassNames("mt-0.5 rounded-full", focusRingClass)}
                    onClick={() => void actions.handleToggleNote(note)}
                  >
                    {note.resolved ? (
                      <Check className="h-3.5 w-3.5 text-success-strong" aria-hidden="true" />
                    ) : (
                      <Circle className={joinClassNames("h-3.5 w-3.5", NOTE_COLOURS[note.noteType]?.text ?? "")} aria-hidden="true" />
                    )}
                  </button>
                  <span dir="auto" className={joinClassNames("min-w-0 flex-1 [overflow-wrap:anywhere]", note.resolved ? "text-muted-foreground line-through" : "")}>
                    {note.content}
                  </span>
                  <button
                    type="button"
                    aria-label="Delete note"
                    className={joinClassNames("rounded p-0.5 text-muted-foreground opacity-0 group-hover:opacity-100 focus-visible:opacity-100 hover:text-destructive", focusRingClass)}
                    onClick={() => void actions.handleDeleteNote(note)}
                  >
                    <Trash2 className="h-3 w-3" aria-hidden="true" />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
    </section>
  );
}

export const NotesPanel = memo(NotesPanelView);
