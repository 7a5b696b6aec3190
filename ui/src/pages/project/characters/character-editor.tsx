// The profile editor of the open character: the group field and the save and delete buttons, then
// eight collapsible sections, each with its fields and an AI button that writes the section again.
import {
  BookOpen,
  Brain,
  ChevronDown,
  ChevronRight,
  Heart,
  Loader2,
  Plus,
  Save,
  Sparkles,
  Target,
  Trash2,
  TrendingUp,
  User,
  Users,
  X,
  type LucideIcon,
} from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { GrowingTextarea } from "../../../components/growing-textarea";
import { Button } from "../../../components/ui/button";
import { Input, Label } from "../../../components/ui/input";
import type { Character, CharacterRelationship } from "../../../core/records/characters";
import { focusRingClass } from "../../../lib/a11y";
import type { CharacterProfile } from "../../../lib/character-template";
import { joinClassNames } from "../../../lib/join-class-names";
import { groupOptions } from "./character-list";
import { LinkedCharacters } from "./linked-characters";
import {
  capitalised,
  fieldText,
  GOAL_KEYS,
  GOAL_SIDES,
  SECTIONS,
  withCustomFieldAdded,
  withCustomFieldChanged,
  withCustomFieldRemoved,
  withField,
  withGoal,
  withTagAdded,
  withTagRemoved,
  type SectionKey,
  type SectionLayout,
  type TextFieldLayout,
} from "./profile-sections";
import type { SaveStatus } from "../../../hooks/use-save-status";
import type { LinkInput } from "./link-actions";

const SECTION_ICONS: Record<SectionKey, LucideIcon> = {
  coreInfo: User,
  narrative: BookOpen,
  psychological: Brain,
  motivation: Target,
  needs: Heart,
  relationships: Users,
  arc: TrendingUp,
  quickRef: BookOpen,
};

type Edit = (change: (old: CharacterProfile) => CharacterProfile) => void;

function TextField({ layout, value, onChange }: { layout: TextFieldLayout; value: string; onChange: (value: string) => void }) {
  const id = useId();
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{layout.label}</Label>
      {layout.rows === "line" ? (
        <Input id={id} dir="auto" value={value} placeholder={layout.placeholder} onChange={(event) => onChange(event.target.value)} />
      ) : (
        <GrowingTextarea id={id} dir="auto" minRows={layout.rows} value={value} placeholder={layout.placeholder} onChange={(event) => onChange(event.target.value)} />
      )}
    </div>
  );
}

function TagsEditor({ tags, edit }: { tags: string[]; edit: Edit }) {
  const [draft, setDraft] = useState("");
  const id = useId();
  const add = () => {
    if (draft.trim() === "") return;
    edit((old) => withTagAdded(old, draft));
    setDraft("");
  };
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>Tags</Label>
      <div className="flex gap-2">
        <Input
          id={id}
          value={draft}
          placeholder="Add tag..."
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              add();
            }
          }}
        />
        <Button variant="outline" onClick={add}>
          Add
        </Button>
      </div>
      {tags.length > 0 ? (
        <ul className="flex flex-wrap gap-1.5" aria-label="Tags">
          {tags.map((tag, index) => (
            <li key={`${index}-${tag}`} className="inline-flex items-center gap-1 rounded-full border bg-secondary px-2 py-0.5 text-xs text-secondary-foreground">
              <span dir="auto">{tag}</span>
              <button
                type="button"
                aria-label={`Remove tag ${tag}`}
                onClick={() => edit((old) => withTagRemoved(old, index))}
                className={joinClassNames("rounded-full hover:text-destructive", focusRingClass)}
              >
                <X className="h-3 w-3" aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function CustomFields({ profile, edit }: { profile: CharacterProfile; edit: Edit }) {
  const fields = profile.customFields ?? [];
  return (
    <div className="grid gap-2 border-t pt-3">
      <h4 className="text-sm font-medium">Your Own Fields</h4>
      <p className="text-xs text-muted-foreground">
        For anything the template has no slot for: favourite music, hobbies, a signature dish. Drafting, character chat, and the consistency scanner read these like any other field.
      </p>
      {fields.map((field) => (
        <div key={field.id} className="grid gap-1.5 rounded-md border p-2" data-testid="custom-field">
          <div className="flex items-center gap-2">
            <Input
              aria-label="Field name"
              value={field.label}
              placeholder="Field name (e.g., Favourite music)"
              onChange={(event) => edit((old) => withCustomFieldChanged(old, field.id, { label: event.target.value }))}
            />
            <Button
              variant="ghost"
              size="icon"
              aria-label={`Remove ${field.label.trim() || "this field"}`}
              onClick={() => edit((old) => withCustomFieldRemoved(old, field.id))}
            >
              <X className="h-4 w-4" aria-hidden="true" />
            </Button>
          </div>
          <GrowingTextarea
            aria-label={`${field.label.trim() || "Field"} details`}
            minRows={2}
            value={field.value}
            placeholder="Details..."
            onChange={(event) => edit((old) => withCustomFieldChanged(old, field.id, { value: event.target.value }))}
          />
        </div>
      ))}
      <Button variant="outline" size="sm" className="justify-self-start" onClick={() => edit((old) => withCustomFieldAdded(old))}>
        <Plus className="h-3.5 w-3.5" aria-hidden="true" /> Add a field
      </Button>
    </div>
  );
}

function SectionBlock({
  layout,
  open,
  onToggle,
  onRegenerate,
  children,
}: {
  layout: SectionLayout;
  open: boolean;
  onToggle: () => void;
  onRegenerate: () => void;
  children: ReactNode;
}) {
  const Icon = SECTION_ICONS[layout.key];
  const bodyId = useId();
  return (
    <section className="rounded-lg border bg-card" data-testid={`section-${layout.key}`}>
      <div className="flex items-center gap-1 pr-2">
        <button
          type="button"
          aria-expanded={open}
          aria-controls={bodyId}
          onClick={onToggle}
          className={joinClassNames("flex min-w-0 flex-1 items-center gap-2 rounded-lg px-3 py-2.5 text-left text-sm font-semibold", focusRingClass)}
        >
          {open ? <ChevronDown className="h-4 w-4" aria-hidden="true" /> : <ChevronRight className="h-4 w-4" aria-hidden="true" />}
          <Icon className="h-4 w-4 text-primary" aria-hidden="true" />
          {layout.heading}
        </button>
        <Button
          variant="ghost"
          size="icon"
          className="h-8 w-8 text-ai-strong"
          aria-label={`Regenerate ${layout.heading} with AI`}
          title="Regenerate this section with AI"
          onClick={onRegenerate}
        >
          <Sparkles className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
      {open ? (
        <div id={bodyId} className="grid gap-3 border-t px-3 py-3">
          {children}
        </div>
      ) : null}
    </section>
  );
}

export interface CharacterEditorProps {
  characterId: string;
  character: Character | null;
  characters: Character[];
  relationships: CharacterRelationship[];
  profile: CharacterProfile;
  edit: Edit;
  openSections: ReadonlySet<string>;
  onToggleSection: (key: SectionKey) => void;
  onRegenerate: (key: SectionKey) => void;
  groupText: string;
  onGroupText: (text: string) => void;
  onCommitGroup: () => void;
  status: SaveStatus;
  savingNow: boolean;
  onSaveNow: () => void;
  onDelete: () => void;
  onSaveLink: (existing: CharacterRelationship | null, partnerId: string, input: LinkInput) => Promise<boolean>;
  onRemoveLink: (relationship: CharacterRelationship) => void;
}

export function CharacterEditor(props: CharacterEditorProps) {
  const { characterId, characters, relationships, profile, edit, openSections, onToggleSection, onRegenerate } = props;
  const groupId = useId();
  const listId = "character-group-options";

  const sectionBody = (layout: SectionLayout): ReactNode => {
    const fields = layout.fields.map((field) => (
      <TextField key={field.key} layout={field} value={fieldText(profile, layout.key, field.key)} onChange={(value) => edit((old) => withField(old, layout.key, field.key, value))} />
    ));
    if (layout.key === "narrative") return [...fields, <TagsEditor key="tags" tags={profile.narrative.tags} edit={edit} />];
    if (layout.key === "motivation") {
      return [
        ...fields,
        <div key="goals" className="grid gap-3 md:grid-cols-2">
          {GOAL_SIDES.map((side) => (
            <fieldset key={side} className="grid gap-2 rounded-md border p-3">
              <legend className="px-1 text-sm font-medium">{capitalised(side)}</legend>
              {GOAL_KEYS.map((key) => (
                <TextField
                  key={key}
                  layout={{ key, label: capitalised(key), rows: 1 }}
                  value={profile.motivation[side][key]}
                  onChange={(value) => edit((old) => withGoal(old, side, key, value))}
                />
              ))}
            </fieldset>
          ))}
        </div>,
      ];
    }
    if (layout.key === "relationships") {
      return [
        <LinkedCharacters
          key="links"
          characterId={characterId}
          characterName={profile.coreInfo.fullName}
          characters={characters}
          relationships={relationships}
          onSave={props.onSaveLink}
          onRemove={props.onRemoveLink}
        />,
        ...fields,
      ];
    }
    if (layout.key === "quickRef") return [...fields, <CustomFields key="custom" profile={profile} edit={edit} />];
    return fields;
  };

  return (
    // One column as wide as the pane: a long unbroken name in the truncated heading would otherwise
    // widen the grid's own column and push the buttons out of view.
    <div className="grid grid-cols-[minmax(0,1fr)] gap-3" data-testid="character-editor">
      <div className="sticky top-0 z-10 flex flex-wrap items-end gap-3 rounded-lg border bg-card p-3 shadow-xs">
        <div className="min-w-0 flex-1">
          <h2 dir="auto" className="truncate text-lg font-semibold">
            {profile.coreInfo.fullName || "Unnamed"}
          </h2>
          <div className="mt-2 flex items-center gap-2">
            <Label htmlFor={groupId} className="shrink-0 text-xs text-muted-foreground">
              Group
            </Label>
            <Input
              id={groupId}
              list={listId}
              className="h-8 max-w-60"
              placeholder="No group"
              title="Assign this character to a named group (e.g. Protagonists). Groups become sections in the character list."
              value={props.groupText}
              onChange={(event) => props.onGroupText(event.target.value)}
              onBlur={props.onCommitGroup}
              onKeyDown={(event) => {
                if (event.key === "Enter") {
                  event.preventDefault();
                  props.onCommitGroup();
                }
              }}
            />
            <datalist id={listId}>
              {groupOptions(characters).map((group) => (
                <option key={group} value={group} />
              ))}
            </datalist>
          </div>
        </div>
        <div className="flex items-center gap-2">
          <span role="status" aria-live="polite" className="min-w-16 text-right text-xs text-muted-foreground">
            {props.status === "saving" ? "Saving..." : props.status === "saved" ? "Saved" : ""}
          </span>
          <Button variant="outline" size="sm" onClick={props.onSaveNow} disabled={props.savingNow}>
            {props.savingNow ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" /> : <Save className="h-3.5 w-3.5" aria-hidden="true" />}
            {props.savingNow ? "Saving..." : "Save Now"}
          </Button>
          <Button
            variant="outline"
            size="sm"
            className="border-destructive/40 text-destructive hover:bg-destructive hover:text-destructive-foreground"
            onClick={props.onDelete}
            disabled={props.savingNow}
          >
            <Trash2 className="h-3.5 w-3.5" aria-hidden="true" /> Delete Character
          </Button>
        </div>
      </div>
      {SECTIONS.map((layout) => (
        <SectionBlock
          key={layout.key}
          layout={layout}
          open={openSections.has(layout.key)}
          onToggle={() => onToggleSection(layout.key)}
          onRegenerate={() => onRegenerate(layout.key)}
        >
          {sectionBody(layout)}
        </SectionBlock>
      ))}
    </div>
  );
}
