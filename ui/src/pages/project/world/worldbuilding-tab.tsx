// The World tab: the book's world-building items (shared series items included) on six sub-tabs,
// as cards, edited one at a time in a dialog that saves an existing item by itself.
import { ChevronDown, ChevronRight, Cpu, Drama, MapPin, Pencil, Plus, ScrollText, Sparkles, Trash2, Users, type LucideIcon } from "lucide-react";
import { useId } from "react";
import { SeriesBadge } from "../../../components/series-badge";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input, Label, Textarea } from "../../../components/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../../components/ui/tabs";
import type { WorldbuildingItem } from "../../../core/records/worldbuilding-items";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import type { WorkspaceTabProps } from "../tab-props";
import { useWorldItems } from "./use-world-items";
import {
  detailLabel,
  detailText,
  fieldCountText,
  isWorldType,
  itemDescription,
  itemsOfType,
  WORLD_TYPES,
  worldTypeLayout,
  type WorldType,
} from "./world-items";

const TYPE_ICONS: Record<WorldType, LucideIcon> = {
  LOCATION: MapPin,
  FACTION: Users,
  MAGIC_SYSTEM: Sparkles,
  HISTORY: ScrollText,
  CULTURE: Drama,
  TECHNOLOGY: Cpu,
};

function ItemCard({ item, onEdit, onDelete }: { item: WorldbuildingItem; onEdit: () => void; onDelete: () => void }) {
  const description = itemDescription(item);
  return (
    <article className="group flex min-w-0 flex-col gap-2 rounded-lg border bg-card p-4 text-card-foreground shadow-xs transition-colors hover:border-primary/40" data-testid="world-item-card">
      <div className="flex items-start gap-2">
        <h3 dir="auto" className="min-w-0 flex-1 font-semibold break-words">
          {item.name}
        </h3>
        <SeriesBadge seriesId={item.seriesId} compact />
        <div className="flex gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
          <Button variant="ghost" size="icon" className="h-7 w-7" aria-label={`Edit ${item.name}`} onClick={onEdit}>
            <Pencil className="h-3.5 w-3.5" aria-hidden="true" />
          </Button>
          <Button variant="ghost" size="icon" className="h-7 w-7 hover:text-destructive" aria-label={`Delete ${item.name}`} onClick={onDelete}>
            <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
          </Button>
        </div>
      </div>
      {description ? (
        <p dir="auto" className="line-clamp-3 text-sm break-words text-muted-foreground">
          {description}
        </p>
      ) : null}
      <span className="self-start rounded-full border bg-secondary px-2 py-0.5 text-2xs text-secondary-foreground" data-testid="field-count">
        {fieldCountText(item.data)}
      </span>
    </article>
  );
}

function ItemDialog({ world }: { world: ReturnType<typeof useWorldItems> }) {
  const layout = worldTypeLayout(world.currentType);
  const isNew = world.form.id === null;
  const ids = { name: useId(), description: useId(), details: useId() };
  const base = useId();
  const nameEmpty = world.form.name.trim() === "";
  return (
    <Dialog
      open={world.dialogOpen}
      onOpenChange={(open) => (open ? undefined : world.closeDialog())}
      title={`${isNew ? "New" : "Edit"} ${layout.singular}`}
      className="max-w-2xl"
    >
      <div className="grid max-h-[65vh] gap-3 overflow-y-auto pr-1">
        <div className="grid gap-1.5">
          <Label htmlFor={ids.name}>Name</Label>
          <Input id={ids.name} dir="auto" value={world.form.name} placeholder="Name..." onChange={(event) => world.change({ name: event.target.value })} />
        </div>
        <div className="grid gap-1.5">
          <Label htmlFor={ids.description}>Description</Label>
          <Textarea
            id={ids.description}
            dir="auto"
            rows={3}
            value={world.form.description}
            placeholder="Description..."
            onChange={(event) => world.change({ description: event.target.value })}
          />
        </div>
        <div className="rounded-md border">
          <button
            type="button"
            aria-expanded={world.detailsOpen}
            aria-controls={ids.details}
            onClick={() => world.setDetailsOpen(!world.detailsOpen)}
            className={joinClassNames("flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm font-medium", focusRingClass)}
          >
            {world.detailsOpen ? <ChevronDown className="h-4 w-4" aria-hidden="true" /> : <ChevronRight className="h-4 w-4" aria-hidden="true" />}
            {`Detailed Fields (${layout.details.length})`}
          </button>
          {world.detailsOpen ? (
            <div id={ids.details} className="grid gap-3 border-t p-3 sm:grid-cols-2">
              {layout.details.map((key) => (
                <div key={key} className="grid gap-1.5">
                  <Label htmlFor={`${base}-${key}`}>{detailLabel(key)}</Label>
                  <Input
                    id={`${base}-${key}`}
                    dir="auto"
                    value={detailText(world.form.details[key])}
                    onChange={(event) => world.change({ details: { ...world.form.details, [key]: event.target.value } })}
                  />
                </div>
              ))}
            </div>
          ) : null}
        </div>
      </div>
      <div className="flex items-center justify-end gap-2">
        <span role="status" aria-live="polite" className="mr-auto text-xs text-muted-foreground">
          {world.status === "saving" ? "Saving..." : world.status === "saved" ? "Saved" : ""}
        </span>
        <Button variant="outline" onClick={world.closeDialog}>
          {isNew ? "Cancel" : "Close"}
        </Button>
        <Button onClick={() => void world.saveOrCreate()} disabled={nameEmpty}>
          {isNew ? "Create" : "Save Now"}
        </Button>
      </div>
    </Dialog>
  );
}

export function WorldbuildingTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const world = useWorldItems(projectId);
  return (
    <div className="flex flex-col gap-4 p-4" data-testid="worldbuilding-tab">
      <Tabs value={world.currentType} onValueChange={(value) => isWorldType(value) && world.setCurrentType(value)}>
        <div className="flex flex-wrap items-center gap-2 border-b">
          <TabsList aria-label="World-building types" className="min-w-0 flex-1 overflow-x-auto">
            {WORLD_TYPES.map((layout) => {
              const Icon = TYPE_ICONS[layout.type];
              const count = itemsOfType(world.items, layout.type).length;
              return (
                <TabsTrigger key={layout.type} value={layout.type}>
                  <Icon className="h-4 w-4" aria-hidden="true" />
                  {layout.tabLabel}
                  {count > 0 ? <span className="rounded-full bg-primary/15 px-1.5 text-2xs font-semibold text-primary">{count}</span> : null}
                </TabsTrigger>
              );
            })}
          </TabsList>
          <Button size="sm" className="mb-1" onClick={() => world.openNew(world.currentType)}>
            <Plus className="h-4 w-4" aria-hidden="true" /> Add
          </Button>
        </div>
        {WORLD_TYPES.map((layout) => {
          const items = itemsOfType(world.items, layout.type);
          return (
            <TabsContent key={layout.type} value={layout.type} className="pt-4">
              {world.loading ? (
                <div className="grid gap-3 md:grid-cols-3" aria-hidden="true">
                  {[0, 1, 2].map((i) => (
                    <div key={i} className="h-28 animate-pulse rounded-lg bg-muted" />
                  ))}
                </div>
              ) : items.length === 0 ? (
                <div className="flex flex-col items-center gap-3 rounded-lg border border-dashed p-10 text-center">
                  <p className="text-sm text-muted-foreground">{`No ${layout.tabLabel.toLowerCase()} yet`}</p>
                  <Button variant="outline" onClick={() => world.openNew(layout.type)}>
                    <Plus className="h-4 w-4" aria-hidden="true" /> Add {layout.singular}
                  </Button>
                </div>
              ) : (
                <div className={joinClassNames("grid gap-3", items.length === 1 ? "grid-cols-1" : "md:grid-cols-2 xl:grid-cols-3")}>
                  {items.map((item) => (
                    <ItemCard key={item.id} item={item} onEdit={() => world.openItem(item)} onDelete={() => void world.remove(item)} />
                  ))}
                </div>
              )}
            </TabsContent>
          );
        })}
      </Tabs>
      <ItemDialog world={world} />
    </div>
  );
}
