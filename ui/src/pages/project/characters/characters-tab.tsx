// The Characters tab: the cast of the book (shared series characters included) beside the profile
// editor of one character, with a new character by hand or from the model.
import { Loader2, Plus, Sparkles, UserRound } from "lucide-react";
import { useMemo, useState } from "react";
import { ChangeReviewDialog } from "../../../components/change-review-dialog";
import { RegenerateDialog } from "../../../components/regenerate-dialog";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input, Label } from "../../../components/ui/input";
import type { WorkspaceTabProps } from "../tab-props";
import { reviewRows, regenerateDialogTexts } from "./character-ai";
import { CharacterEditor } from "./character-editor";
import { CharacterListPane } from "./character-list-pane";
import { headerText, listName, visibleSections, type SortMode } from "./character-list";
import { sectionLayout } from "./profile-sections";
import { useCharacterAi } from "./use-character-ai";
import { deleteQuestion } from "../../../lib/delete-question";
import { useCharacters } from "./use-characters";

function NewCharacterDialog({ open, onOpenChange, onCreate }: { open: boolean; onOpenChange: (open: boolean) => void; onCreate: (name: string) => Promise<boolean> }) {
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const close = (next: boolean) => {
    if (!next) setName("");
    onOpenChange(next);
  };
  const create = async () => {
    if (name.trim() === "" || busy) return;
    setBusy(true);
    const created = await onCreate(name);
    setBusy(false);
    if (created) close(false);
  };
  return (
    <Dialog open={open} onOpenChange={close} title="New Character" description="Create a new character for your story.">
      <div className="grid gap-1.5">
        <Label htmlFor="new-character-name">Character Name</Label>
        <Input
          id="new-character-name"
          autoFocus
          value={name}
          placeholder="e.g., Elara Nightwhisper"
          onChange={(event) => setName(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              void create();
            }
          }}
        />
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={() => close(false)}>
          Cancel
        </Button>
        <Button onClick={() => void create()} disabled={name.trim() === "" || busy}>
          Create
        </Button>
      </div>
    </Dialog>
  );
}

export function CharactersTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const data = useCharacters(projectId);
  const ai = useCharacterAi(data);
  const [search, setSearch] = useState("");
  const [sortMode, setSortMode] = useState<SortMode>("added");
  const [newOpen, setNewOpen] = useState(false);

  const sections = useMemo(() => visibleSections(data.characters, search, sortMode), [data.characters, search, sortMode]);
  const visible = sections.reduce((n, s) => n + s.characters.length, 0);

  const confirmDelete = () => {
    const character = data.selected;
    if (!character) return;
    const question = deleteQuestion(listName(character.payload), character.seriesId, "character");
    void data.deleteCharacter(character, window.confirm(question));
  };

  const regenTexts = ai.regenSection ? regenerateDialogTexts(ai.regenSection) : null;
  const proposal = ai.proposal;

  return (
    <div className="flex h-full min-h-0 flex-col gap-4 p-4" data-testid="characters-tab">
      <div className="flex flex-wrap items-center justify-end gap-2">
        <Button variant="outline" onClick={() => void ai.generate()} disabled={ai.generating}>
          {ai.generating ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />}
          AI Generate
        </Button>
        <Button onClick={() => setNewOpen(true)}>
          <Plus className="h-4 w-4" aria-hidden="true" /> Add
        </Button>
      </div>
      <div className="flex min-h-0 flex-1 gap-4">
        <aside className="flex w-72 shrink-0 flex-col overflow-y-auto pr-1 pb-20" aria-label="Character list">
          <CharacterListPane
            total={data.characters.length}
            header={headerText(visible, data.characters.length, search)}
            loading={data.loading}
            sections={sections}
            search={search}
            onSearch={setSearch}
            sortMode={sortMode}
            onSortMode={setSortMode}
            selectedId={data.selectedId}
            onSelect={data.selectCharacter}
            onReorder={(ids) => void data.reorder(ids)}
          />
        </aside>
        <div className="min-w-0 flex-1 scroll-pt-28 overflow-y-auto pr-1 pb-20" data-record={data.selectedId ?? undefined}>
          {data.selectedId === null ? (
            <div className="flex h-full flex-col items-center justify-center gap-2 rounded-lg border border-dashed p-8 text-center" data-testid="no-character-selected">
              <UserRound className="h-10 w-10 text-muted-foreground" aria-hidden="true" />
              <h2 className="text-lg font-semibold">Select a Character</h2>
              <p className="max-w-sm text-sm text-muted-foreground">Choose a character from the list to edit their profile, or create a new one.</p>
            </div>
          ) : (
            <CharacterEditor
              characterId={data.selectedId}
              character={data.selected}
              characters={data.characters}
              relationships={data.relationships}
              profile={data.profile}
              edit={data.editProfile}
              openSections={data.openSections}
              onToggleSection={data.toggleSection}
              onRegenerate={ai.startRegeneration}
              groupText={data.groupText}
              onGroupText={data.setGroupText}
              onCommitGroup={() => void data.commitGroup()}
              status={data.status}
              savingNow={data.savingNow}
              onSaveNow={() => void data.saveNow()}
              onDelete={confirmDelete}
              onSaveLink={data.saveLink}
              onRemoveLink={(relationship) => void data.removeLink(relationship)}
            />
          )}
        </div>
      </div>
      <NewCharacterDialog open={newOpen} onOpenChange={setNewOpen} onCreate={data.createNamed} />
      <RegenerateDialog
        open={ai.notesOpen}
        onOpenChange={ai.setNotesOpen}
        title={regenTexts?.title ?? ""}
        description={regenTexts?.description ?? ""}
        notesPlaceholder={regenTexts?.placeholder}
        notes={ai.notes}
        onNotesChange={ai.setNotes}
        isGenerating={ai.regenerating}
        onGenerate={() => void ai.runRegeneration()}
      />
      <ChangeReviewDialog
        open={proposal !== null}
        onOpenChange={(open) => (open ? undefined : ai.reject())}
        title={proposal ? `Regenerate ${sectionLayout(proposal.section).title}` : ""}
        badge={proposal ? sectionLayout(proposal.section).title : undefined}
        fields={proposal ? reviewRows(proposal.section, proposal.before, proposal.after) : []}
        isApplying={ai.applying}
        onAccept={() => void ai.accept()}
        onReject={ai.reject}
      />
    </div>
  );
}
