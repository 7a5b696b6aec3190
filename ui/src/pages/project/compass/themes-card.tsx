// The "Story Themes" card: the project's colour-coded themes, added with a palette, renamed and
// recoloured one at a time, and deleted at once.
import { Check, Palette, Pencil, Plus, Trash2, X } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Input } from "../../../components/ui/input";
import type { Theme } from "../../../core/records/themes";
import { joinClassNames } from "../../../lib/join-class-names";
import { DEFAULT_THEME_COLOR, THEME_PALETTE } from "./compass-form";
import { useThemes } from "./use-themes";

const onEnter = (action: () => void) => (event: KeyboardEvent) => {
  if (event.key === "Enter") {
    event.preventDefault();
    action();
  }
};

export function ThemesCard({ projectId }: { projectId: string }) {
  const { themes, create, update, remove } = useThemes(projectId);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [color, setColor] = useState<string>(DEFAULT_THEME_COLOR);
  const [editing, setEditing] = useState<{ id: string; name: string; color: string } | null>(null);

  const resetForm = () => {
    setAdding(false);
    setName("");
    setDescription("");
    setColor(DEFAULT_THEME_COLOR);
  };

  const add = async () => {
    if (name.trim() === "") return;
    if (await create(name, description, color)) resetForm();
  };

  const saveEdit = async (theme: Theme) => {
    if (!editing) return;
    if (await update(theme, editing.name, editing.color)) setEditing(null);
  };

  return (
    <Card
      title={
        <>
          <Palette className="h-4 w-4 text-primary" aria-hidden="true" />
          Story Themes
        </>
      }
      description="Color-coded themes to track across your outline scenes."
    >
      <div className="flex flex-col gap-3">
        {themes.length > 0 ? (
          <ul className="flex flex-col gap-1" aria-label="Story themes">
            {themes.map((theme) =>
              editing?.id === theme.id ? (
                <li key={theme.id} className="flex items-center gap-2 rounded-md border p-2">
                  <input
                    type="color"
                    aria-label="Theme color"
                    value={editing.color}
                    onChange={(e) => setEditing({ ...editing, color: e.target.value })}
                    className="h-8 w-8 shrink-0 cursor-pointer rounded border bg-transparent"
                  />
                  <Input aria-label="Theme name" value={editing.name} onChange={(e) => setEditing({ ...editing, name: e.target.value })} onKeyDown={onEnter(() => void saveEdit(theme))} />
                  <Button variant="ghost" size="icon" aria-label="Save theme" onClick={() => void saveEdit(theme)}>
                    <Check className="h-4 w-4" aria-hidden="true" />
                  </Button>
                  <Button variant="ghost" size="icon" aria-label="Cancel editing" onClick={() => setEditing(null)}>
                    <X className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </li>
              ) : (
                <li key={theme.id} className="group flex items-center gap-3 rounded-md px-2 py-1.5 hover:bg-muted/60 focus-within:bg-muted/60" data-testid="theme-row">
                  <span className="h-3 w-3 shrink-0 rounded-full" style={{ backgroundColor: theme.color }} aria-hidden="true" />
                  <span dir="auto" className="min-w-0 shrink-0 text-sm font-medium [overflow-wrap:anywhere]">
                    {theme.name}
                  </span>
                  {theme.description ? (
                    <span dir="auto" className="min-w-0 flex-1 truncate text-xs text-muted-foreground">
                      {theme.description}
                    </span>
                  ) : (
                    <span className="flex-1" />
                  )}
                  <span className="flex shrink-0 gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
                    <Button variant="ghost" size="icon" className="h-7 w-7" aria-label={`Edit ${theme.name}`} onClick={() => setEditing({ id: theme.id, name: theme.name, color: theme.color })}>
                      <Pencil className="h-3.5 w-3.5" aria-hidden="true" />
                    </Button>
                    <Button variant="ghost" size="icon" className="h-7 w-7" aria-label={`Delete ${theme.name}`} onClick={() => void remove(theme)}>
                      <Trash2 className="h-3.5 w-3.5 text-destructive" aria-hidden="true" />
                    </Button>
                  </span>
                </li>
              ),
            )}
          </ul>
        ) : null}

        {adding ? (
          <div className="flex flex-col gap-3 rounded-md border p-3">
            <div className="flex items-center gap-2">
              <input
                type="color"
                aria-label="Theme color"
                value={color}
                onChange={(e) => setColor(e.target.value)}
                className="h-9 w-9 shrink-0 cursor-pointer rounded border bg-transparent"
              />
              <Input aria-label="Theme name" autoFocus placeholder="Theme name..." value={name} onChange={(e) => setName(e.target.value)} onKeyDown={onEnter(() => void add())} />
            </div>
            <Input
              aria-label="Theme description"
              placeholder="Description (optional)..."
              value={description}
              onChange={(e) => setDescription(e.target.value)}
              onKeyDown={onEnter(() => void add())}
            />
            <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Palette">
              {THEME_PALETTE.map((swatch) => (
                <button
                  key={swatch}
                  type="button"
                  aria-label={`Color ${swatch}`}
                  aria-pressed={color === swatch}
                  onClick={() => setColor(swatch)}
                  className={joinClassNames(
                    "rounded-full transition-transform focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
                    color === swatch ? "h-7 w-7 border-2 border-foreground" : "h-5 w-5",
                  )}
                  style={{ backgroundColor: swatch }}
                />
              ))}
            </div>
            <div className="flex justify-end gap-2">
              <Button variant="outline" size="sm" onClick={resetForm}>
                Cancel
              </Button>
              <Button size="sm" disabled={name.trim() === ""} onClick={() => void add()}>
                Add Theme
              </Button>
            </div>
          </div>
        ) : (
          <Button variant="outline" size="sm" className="self-start" onClick={() => setAdding(true)}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            Add Theme
          </Button>
        )}
      </div>
    </Card>
  );
}
