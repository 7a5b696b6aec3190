// The rules of the Consistency tab: loading them (with the first sync of a book that has none),
// "Sync from Project", saving the rule dialog and deleting; and the chapters the scan menu offers.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { ConsistencyCategory, ConsistencyItem } from "../../../core/records/consistency-items";
import { readCharacterRows, readWorldItemRows } from "./bible-rows";
import { chaptersToScan, type ScannableNode } from "./entity-extraction";
import { ALREADY_IN_SYNC, planSync, syncSummary } from "./rule-sync";
import type { CurrentProject } from "./use-current-project";

export const SYNC_FAILED = "Failed to sync from project data";

/** What the rule dialog sends: the category only for a new rule. */
export interface RuleDraft {
  id: string | null;
  category: ConsistencyCategory;
  title: string;
  content: string;
  reference: string;
}

export function useConsistencyRules(projectId: string, current: CurrentProject) {
  const [rules, setRules] = useState<ConsistencyItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [syncing, setSyncing] = useState(false);
  const [scannable, setScannable] = useState<ScannableNode[]>([]);
  // The books whose automatic first sync has run in this tab, so deleting every rule never brings them back by itself.
  const autoSynced = useRef(new Set<string>());

  /** The rules afresh; null when the load failed (already reported). */
  const reload = useCallback(
    async (forProject: string): Promise<ConsistencyItem[] | null> => {
      const loaded = await callOrReport("list_consistency_items", { projectId: forProject }, { failure: "Failed to load consistency items" });
      if (!current.is(forProject)) return null;
      setRules(loaded.ok ? loaded.answer : []);
      return loaded.ok ? loaded.answer : null;
    },
    [current],
  );

  const sync = useCallback(async () => {
    const forProject = projectId;
    setSyncing(true);
    let wrote = false;
    try {
      const [characters, items] = await Promise.all([
        callCommand("list_characters", { projectId: forProject }),
        callCommand("list_worldbuilding_items", { projectId: forProject }),
      ]);
      // Rules that cannot be read are not "no rules": the sync would make every rule a second time.
      const existing = await callCommand("list_consistency_items", { projectId: forProject });
      const actions = planSync(existing, readCharacterRows(characters), readWorldItemRows(items));
      let created = 0;
      let updated = 0;
      for (const action of actions) {
        if (action.kind === "create") {
          const { category, title, content, reference } = action;
          await callCommand("create_consistency_item", { input: { projectId: forProject, category, title, content, reference } });
          created += 1;
        } else {
          await callCommand("update_consistency_item", { id: action.id, input: { content: action.content, reference: action.reference } });
          updated += 1;
        }
        wrote = true;
      }
      if (!current.is(forProject)) return;
      await reload(forProject);
      const summary = syncSummary(created, updated);
      if (summary) notify.success(summary);
      else notify.info(ALREADY_IN_SYNC);
    } catch (error) {
      reportFailure(error, { failure: "Failed to sync from project", notice: SYNC_FAILED });
      // Rules written before the failure stay; show them.
      if (wrote && current.is(forProject)) await reload(forProject);
    } finally {
      if (current.is(forProject)) setSyncing(false);
    }
  }, [projectId, current, reload]);

  useEffect(() => {
    setRules([]);
    setLoading(true);
    setSyncing(false);
    setScannable([]);
    void (async () => {
      const loaded = await reload(projectId);
      if (current.is(projectId)) setLoading(false);
      // Only a load that worked and found nothing starts the automatic sync.
      if (loaded === null || loaded.length > 0 || autoSynced.current.has(projectId)) return;
      autoSynced.current.add(projectId);
      const empty: unknown[] = [];
      const [characters, items] = await Promise.all([
        callCommand("list_characters", { projectId }).catch(() => empty),
        callCommand("list_worldbuilding_items", { projectId }).catch(() => empty),
      ]);
      if (current.is(projectId) && (characters.length > 0 || items.length > 0)) await sync();
    })();
    callCommand("list_chapters", { projectId }).then(
      (nodes) => {
        if (current.is(projectId)) setScannable(chaptersToScan(nodes));
      },
      () => {},
    );
    // `sync` and `reload` change only with the book, which this effect already follows.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [projectId]);

  /** Saves the dialog; true when it worked (the dialog then closes). */
  const save = useCallback(
    async (draft: RuleDraft): Promise<boolean> => {
      const forProject = projectId;
      const title = draft.title.trim();
      const content = draft.content.trim();
      const reference = draft.reference.trim();
      if (title === "" || content === "") return false;
      const saved = draft.id
        ? await callOrReport(
            "update_consistency_item",
            { id: draft.id, input: { title, content, ...(reference ? { reference } : {}) } },
            { failure: "Failed to save consistency item" },
          )
        : await callOrReport(
            "create_consistency_item",
            { input: { projectId: forProject, category: draft.category, title, content, ...(reference ? { reference } : {}) } },
            { failure: "Failed to save consistency item" },
          );
      if (!saved.ok) return false;
      await reload(forProject);
      return true;
    },
    [projectId, reload],
  );

  const remove = useCallback(
    async (rule: ConsistencyItem) => {
      if (!window.confirm(`Delete consistency rule "${rule.title}"? This cannot be undone.`)) return;
      const deleted = await callOrReport("delete_consistency_item", { id: rule.id }, { failure: "Failed to delete consistency item" });
      if (deleted.ok) await reload(projectId);
    },
    [projectId, reload],
  );

  return { rules, loading, syncing, scannable, sync, save, remove };
}
