// The Consistency tab: the book's consistency rules by category, "Sync from Project" that keeps a
// rule per character and world-building item, the AI scan of the manuscript against the story
// bible with its findings, and the AI fix of a contradicting passage.
import { Loader2, Pencil, Plus, RefreshCw, Trash2, TriangleAlert } from "lucide-react";
import { useEffect, useState } from "react";
import { SeriesBadge } from "../../../components/series-badge";
import { Button } from "../../../components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../../components/ui/tabs";
import type { ConsistencyCategory, ConsistencyItem } from "../../../core/records/consistency-items";
import type { WorkspaceTabProps } from "../tab-props";
import { CATEGORIES, isCategory, type CategoryInfo } from "./categories";
import { FindingsPanel } from "./findings-panel";
import { FixDialog } from "./fix-dialog";
import { RuleDialog } from "./rule-dialog";
import { ScanControl } from "./scan-control";
import { useConsistencyFix } from "./use-consistency-fix";
import { useConsistencyRules } from "./use-consistency-rules";
import { useConsistencyScan } from "./use-consistency-scan";
import { useCurrentProject } from "./use-current-project";

function SyncButton({ syncing, onSync, size = "sm" }: { syncing: boolean; onSync: () => void; size?: "sm" | "default" }) {
  return (
    <Button variant="outline" size={size} disabled={syncing} onClick={onSync}>
      {syncing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <RefreshCw className="h-4 w-4" aria-hidden="true" />}
      {syncing ? "Syncing..." : "Sync from Project"}
    </Button>
  );
}

function RuleCard({ rule, onEdit, onDelete }: { rule: ConsistencyItem; onEdit: () => void; onDelete: () => void }) {
  return (
    <li className="group flex gap-3 rounded-lg border bg-card p-4 text-card-foreground shadow-sm" data-testid="rule-card">
      <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-warning-strong" aria-hidden="true" />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        {/* The row takes the title's direction (the title has none of its own, or the row would skip
            it), so a right-to-left title starts at the right. */}
        <div dir="auto" className="flex min-w-0 items-center gap-2">
          <h3 className="min-w-0 font-medium [overflow-wrap:anywhere]">
            {rule.title}
          </h3>
          <SeriesBadge seriesId={rule.seriesId} compact />
        </div>
        <p dir="auto" className="text-sm whitespace-pre-wrap text-muted-foreground [overflow-wrap:anywhere]">
          {rule.content}
        </p>
        {rule.reference ? (
          <p className="text-xs text-muted-foreground">
            Ref: <em dir="auto">{rule.reference}</em>
          </p>
        ) : null}
      </div>
      <div className="flex shrink-0 items-start gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
        <Button variant="ghost" size="icon" className="h-8 w-8" aria-label={`Edit ${rule.title}`} onClick={onEdit}>
          <Pencil className="h-4 w-4" aria-hidden="true" />
        </Button>
        <Button variant="ghost" size="icon" className="h-8 w-8 text-destructive" aria-label={`Delete ${rule.title}`} onClick={onDelete}>
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </div>
    </li>
  );
}

interface CategoryPanelProps {
  category: CategoryInfo;
  rules: readonly ConsistencyItem[];
  loading: boolean;
  syncing: boolean;
  onSync: () => void;
  onAdd: () => void;
  onEdit: (rule: ConsistencyItem) => void;
  onDelete: (rule: ConsistencyItem) => void;
}

function CategoryPanel({ category, rules, loading, syncing, onSync, onAdd, onEdit, onDelete }: CategoryPanelProps) {
  if (loading) {
    return (
      <div className="flex flex-col gap-3" aria-busy="true" aria-label="Loading rules">
        <div className="h-20 animate-pulse rounded-lg bg-muted" />
        <div className="h-20 animate-pulse rounded-lg bg-muted" />
      </div>
    );
  }
  if (rules.length === 0) {
    const Icon = category.icon;
    return (
      <div className="flex flex-col items-center gap-3 rounded-lg border border-dashed p-10 text-center">
        <Icon className={`h-8 w-8 ${category.colour}`} aria-hidden="true" />
        <p className="text-sm text-muted-foreground">{`No ${category.label.toLowerCase()} consistency rules yet`}</p>
        <div className="flex flex-wrap justify-center gap-2">
          <SyncButton syncing={syncing} onSync={onSync} />
          <Button size="sm" onClick={onAdd}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            Add Rule
          </Button>
        </div>
      </div>
    );
  }
  return (
    <ul className="flex flex-col gap-3">
      {rules.map((rule) => (
        <RuleCard key={rule.id} rule={rule} onEdit={() => onEdit(rule)} onDelete={() => onDelete(rule)} />
      ))}
    </ul>
  );
}

interface DialogState {
  open: boolean;
  editing: ConsistencyItem | null;
  /** A new key per opening, so the fields start afresh. */
  key: number;
}

export function ConsistencyTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const current = useCurrentProject(projectId);
  const { rules, loading, syncing, scannable, sync, save, remove } = useConsistencyRules(projectId, current);
  const scan = useConsistencyScan(projectId, current);
  const fix = useConsistencyFix(projectId, current, scan.resolve);
  const [selected, setSelected] = useState<ConsistencyCategory>("CHARACTER");
  const [dialog, setDialog] = useState<DialogState>({ open: false, editing: null, key: 0 });

  // A dialog opened in one book never saves into the next one.
  useEffect(() => {
    setDialog((old) => ({ ...old, open: false }));
  }, [projectId]);

  const openDialog = (editing: ConsistencyItem | null) => setDialog((old) => ({ open: true, editing, key: old.key + 1 }));
  const counts = new Map<string, number>();
  for (const rule of rules) counts.set(rule.category, (counts.get(rule.category) ?? 0) + 1);

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 p-6" data-testid="consistency-tab">
      <div>
        <h2 className="text-xl font-semibold">Consistency Tracking</h2>
        <p className="mt-1 text-sm text-muted-foreground">
          Track story elements to maintain consistency across your manuscript.
          {rules.length > 0 ? ` ${rules.length} total items tracked.` : ""}
        </p>
      </div>
      <Tabs
        value={selected}
        onValueChange={(value) => {
          if (isCategory(value)) setSelected(value);
        }}
        className="flex flex-col gap-4"
      >
        <div className="flex flex-wrap items-center gap-3">
          <TabsList aria-label="Rule categories" className="max-w-full shrink-0 overflow-x-auto border-b">
            {CATEGORIES.map((category) => {
              const Icon = category.icon;
              const count = counts.get(category.value) ?? 0;
              return (
                <TabsTrigger key={category.value} value={category.value} className="gap-1.5 px-2.5">
                  <Icon className={`h-4 w-4 ${category.colour}`} aria-hidden="true" />
                  {category.label}
                  {count > 0 ? (
                    <span className="rounded-full bg-secondary px-1.5 text-2xs text-secondary-foreground" data-testid="category-count">
                      {count}
                    </span>
                  ) : null}
                </TabsTrigger>
              );
            })}
          </TabsList>
          <div className="ml-auto flex flex-wrap items-center gap-2">
            <SyncButton syncing={syncing} onSync={() => void sync()} />
            <ScanControl scanning={scan.scanning} nodes={scannable} onScan={(nodeId) => void scan.runScan(nodeId)} />
            <Button size="sm" onClick={() => openDialog(null)}>
              <Plus className="h-4 w-4" aria-hidden="true" />
              Add Rule
            </Button>
          </div>
        </div>
        {CATEGORIES.map((category) => (
          <TabsContent key={category.value} value={category.value}>
            <CategoryPanel
              category={category}
              rules={rules.filter((rule) => rule.category === category.value)}
              loading={loading}
              syncing={syncing}
              onSync={() => void sync()}
              onAdd={() => openDialog(null)}
              onEdit={(rule) => openDialog(rule)}
              onDelete={(rule) => void remove(rule)}
            />
          </TabsContent>
        ))}
      </Tabs>
      <FindingsPanel
        phase={scan.phase}
        findings={scan.findings}
        fixingId={fix.fixingId}
        onFix={(finding) => void fix.proposeFix(finding)}
        onDismiss={(finding) => void scan.dismiss(finding)}
        onClear={scan.clear}
      />
      <RuleDialog
        key={dialog.key}
        open={dialog.open}
        editing={dialog.editing}
        onOpenChange={(open) => setDialog((old) => ({ ...old, open }))}
        onSave={(fields) => save({ id: dialog.editing?.id ?? null, category: selected, ...fields })}
      />
      <FixDialog review={fix.review} applying={fix.applying} onApply={() => void fix.applyFix()} onCancel={fix.cancel} />
    </div>
  );
}
