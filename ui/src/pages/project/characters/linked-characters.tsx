// The links of the open character at the top of its Relationships section, with the dialog that
// adds or edits one.
import { Link2, Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import { Button } from "../../../components/ui/button";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import { relationshipLabel } from "../../../lib/relationships";
import { linkCandidates, linksOf, storedName } from "./character-list";
import { LinkDialog } from "./link-dialog";
import type { LinkInput } from "./link-actions";

export interface LinkedCharactersProps {
  characterId: string;
  characterName: string;
  characters: Character[];
  relationships: CharacterRelationship[];
  onSave: (existing: CharacterRelationship | null, partnerId: string, input: LinkInput) => Promise<boolean>;
  onRemove: (relationship: CharacterRelationship) => void;
}

export function LinkedCharacters({ characterId, characterName, characters, relationships, onSave, onRemove }: LinkedCharactersProps) {
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<{ relationship: CharacterRelationship; partnerId: string } | null>(null);
  const links = linksOf(characterId, relationships, characters);
  const candidates = linkCandidates(characterId, relationships, characters, editing?.partnerId ?? null);
  const newCandidates = linkCandidates(characterId, relationships, characters);
  const partnerName = (c: Character) => storedName(c.payload) || "Unknown";

  const remove = (relationship: CharacterRelationship, partner: Character) => {
    if (window.confirm(`Remove the link to ${partnerName(partner)}? The characters themselves are not deleted.`)) onRemove(relationship);
  };

  return (
    <div className="grid gap-2 rounded-md border bg-muted/30 p-3" data-testid="linked-characters">
      <div className="flex items-center justify-between gap-2">
        <h4 className="text-sm font-medium">Linked characters</h4>
        <TooltipProvider delayDuration={300}>
          <Tooltip content={newCandidates.length === 0 ? "Every other character is already linked to this one" : "Link this character to another character"} side="left">
            {/* The wrapper keeps the tooltip for a disabled button. */}
            <span tabIndex={newCandidates.length === 0 ? 0 : -1}>
              <Button
                variant="outline"
                size="sm"
                disabled={newCandidates.length === 0}
                onClick={() => {
                  setEditing(null);
                  setDialogOpen(true);
                }}
              >
                <Link2 className="h-3.5 w-3.5" aria-hidden="true" /> Link character
              </Button>
            </span>
          </Tooltip>
        </TooltipProvider>
      </div>
      {links.length === 0 ? (
        <p className="text-sm text-muted-foreground">No linked characters yet. Use “Link character” to connect this character to someone else in your cast.</p>
      ) : (
        <ul className="grid gap-1.5">
          {links.map(({ relationship, partner }) => (
            <li key={relationship.id} className="flex items-start gap-2 rounded-md border bg-card p-2" data-testid="character-link">
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span dir="auto" className="text-sm font-medium">
                    {partnerName(partner)}
                  </span>
                  <span className="rounded-full border px-2 py-0.5 text-2xs text-muted-foreground">{relationshipLabel(relationship.type)}</span>
                </div>
                {relationship.description ? (
                  <p dir="auto" className="mt-1 text-xs break-words whitespace-pre-wrap text-muted-foreground">
                    {relationship.description}
                  </p>
                ) : null}
              </div>
              <Button
                variant="ghost"
                size="icon"
                className="h-7 w-7"
                aria-label="Edit this link"
                title="Edit this link"
                onClick={() => {
                  setEditing({ relationship, partnerId: partner.id });
                  setDialogOpen(true);
                }}
              >
                <Pencil className="h-3.5 w-3.5" aria-hidden="true" />
              </Button>
              <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Remove this link" title="Remove this link" onClick={() => remove(relationship, partner)}>
                <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
              </Button>
            </li>
          ))}
        </ul>
      )}
      <LinkDialog
        open={dialogOpen}
        onOpenChange={setDialogOpen}
        characterName={characterName}
        candidates={candidates}
        editing={editing}
        onSave={(partnerId, input) => onSave(editing?.relationship ?? null, partnerId, input)}
      />
    </div>
  );
}
