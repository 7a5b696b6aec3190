// The inspector's view of what the last AI draft was told: the compass, the characters and world
// elements (those the text mentions first), the consistency rules, and a quick editor for a
// character's aliases, opened by the character's id.
import { Pencil } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import { Button } from "../../../components/ui/button";
import { Input } from "../../../components/ui/input";
import { Tooltip } from "../../../components/ui/tooltip";
import { isStructuredProfile } from "../../../lib/character-template";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import { Badge } from "./ai-dialogs";
import { useDraftAi } from "./draft-ai";
import { useDraft } from "./draft-provider";

const SHOWN_RULES = 5;

function aliasesOf(payload: unknown): string {
  if (!isStructuredProfile(payload)) return "";
  const core = payload.coreInfo as unknown;
  if (typeof core !== "object" || core === null) return "";
  const aliases = (core as Record<string, unknown>).aliases;
  return typeof aliases === "string" ? aliases : "";
}

function withAliases(payload: unknown, aliases: string): unknown {
  if (isStructuredProfile(payload)) return { ...payload, coreInfo: { ...payload.coreInfo, aliases } };
  const flat = typeof payload === "object" && payload !== null ? payload : {};
  return { ...flat, aliases };
}

function AliasEditor({ id, name, onClose }: { id: string; name: string; onClose: () => void }) {
  const { actions } = useDraft();
  const [value, setValue] = useState<string | null>(null);
  const [payload, setPayload] = useState<unknown>(null);
  const [saving, setSaving] = useState(false);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    let live = true;
    callCommand("get_character", { id }).then(
      (character) => {
        if (!live) return;
        setPayload(character.payload);
        setValue(aliasesOf(character.payload));
      },
      (error: unknown) => {
        reportFailure(error, { failure: "Failed to update aliases", quiet: true });
        if (live) closeRef.current();
      },
    );
    return () => {
      live = false;
    };
  }, [id]);
  const save = async () => {
    if (saving || value === null) return;
    setSaving(true);
    try {
      await callCommand("update_character", { id, payload: withAliases(payload, value.trim()) });
      await actions.ai.reloadCharacters();
      onClose();
    } catch (error) {
      reportFailure(error, { failure: "Failed to update aliases", quiet: true });
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className="mt-2 flex flex-col gap-1.5 rounded-md border bg-background p-2">
      <p className="text-xs font-semibold [overflow-wrap:anywhere]">{name} — aliases</p>
      <Input
        aria-label={`Aliases of ${name}`}
        autoFocus
        disabled={value === null}
        value={value ?? ""}
        placeholder="Liz, Mrs. Thornton, Dr. T"
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void save();
          } else if (event.key === "Escape") {
            event.preventDefault();
            onClose();
          }
        }}
      />
      <p className="text-xs text-muted-foreground">Comma-separated nicknames, titles, shortened names</p>
      <div className="flex justify-end gap-1">
        <Button size="sm" variant="outline" onClick={onClose}>
          Cancel
        </Button>
        <Button size="sm" disabled={saving || value === null} onClick={() => void save()}>
          {saving ? "Saving..." : "Save"}
        </Button>
      </div>
    </div>
  );
}

/** The section's content; nothing until an AI draft has built its context. */
export function AiContextBody() {
  const { lastContext: record } = useDraftAi();
  const [editing, setEditing] = useState<{ id: string; name: string } | null>(null);
  if (!record) return null;
  const characters = [
    ...record.matchedCharacters.map((c) => ({ ...c, matched: true })),
    ...record.otherCharacters.map((c) => ({ ...c, matched: false })),
  ];
  const items = [
    ...record.matchedWorldItems.map((name) => ({ name, matched: true })),
    ...record.otherWorldItems.map((name) => ({ name, matched: false })),
  ];
  const rules = record.consistencyRules;
  const heading = "mt-2 text-xs font-semibold text-muted-foreground";
  return (
    <div className="flex flex-col gap-1 text-xs">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-muted-foreground">Last built {new Date(record.builtAt).toLocaleTimeString()}</span>
        {record.hasCompass ? <Badge className="border-ai/40 bg-ai/10 text-ai-strong">Story Compass</Badge> : null}
      </div>
      {characters.length > 0 ? (
        <>
          <p className={heading}>Characters</p>
          <ul className="flex flex-wrap gap-1">
            {characters.map((c) => (
              <li key={c.id}>
                <Tooltip content="Click to edit aliases" side="left">
                  <button
                    type="button"
                    className={joinClassNames(
                      "inline-flex items-center gap-1 rounded-full px-2 py-0.5",
                      c.matched ? "bg-primary-soft font-medium text-primary-soft-foreground" : "bg-muted",
                      focusRingClass,
                    )}
                    onClick={() => setEditing({ id: c.id, name: c.name })}
                  >
                    {c.name}
                    <Pencil className="h-2.5 w-2.5" aria-hidden="true" />
                  </button>
                </Tooltip>
              </li>
            ))}
          </ul>
          {record.matchedCharacters.length > 0 ? <p className="text-muted-foreground">{record.matchedCharacters.length} matched in scene</p> : null}
          {editing ? <AliasEditor key={editing.id} id={editing.id} name={editing.name} onClose={() => setEditing(null)} /> : null}
        </>
      ) : null}
      {items.length > 0 ? (
        <>
          <p className={heading}>World Elements</p>
          <ul className="flex flex-wrap gap-1">
            {items.map((item, at) => (
              <li
                key={at}
                className={joinClassNames("rounded-full px-2 py-0.5", item.matched ? "bg-primary-soft font-medium text-primary-soft-foreground" : "bg-muted text-muted-foreground")}
              >
                {item.name}
              </li>
            ))}
          </ul>
          {record.matchedWorldItems.length > 0 ? <p className="text-muted-foreground">{record.matchedWorldItems.length} matched in scene</p> : null}
        </>
      ) : null}
      {rules.length > 0 ? (
        <>
          <p className={heading}>Consistency Rules ({rules.length})</p>
          <ul>
            {rules.slice(0, SHOWN_RULES).map((title, at) => (
              <li key={at} className="[overflow-wrap:anywhere]">
                • {title}
              </li>
            ))}
          </ul>
          {rules.length > SHOWN_RULES ? <p className="text-muted-foreground">... and {rules.length - SHOWN_RULES} more</p> : null}
        </>
      ) : null}
    </div>
  );
}
