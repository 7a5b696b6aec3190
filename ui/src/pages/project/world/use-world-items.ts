// The World tab's data and actions: the book's items, the item dialog's fields, the autosave of an
// existing item and its flush. Loads and saves are tied to the book they were started for. Items
// are saved through the one screen saver, which outlives the tab: what waits is sent on closing the
// dialog, leaving, page hide and quit, and the list and the dialog show what was last typed.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { WorldbuildingItem } from "../../../core/records/worldbuilding-items";
import { deleteQuestion } from "../../../lib/delete-question";
import { anyDetailFilled, dataFromFields, fieldsFromData, isWorldType, type WorldType } from "./world-items";
import { useSaveStatus } from "../../../hooks/use-save-status";
import { createScreenSaver } from "../../../lib/saver";

export const AUTOSAVE_DELAY_MS = 1000;

/** What an autosave of an item sends: no `type`, so the item keeps its type. */
interface ItemInput {
  name: string;
  data: Record<string, unknown>;
}

/** The items typed in the tab, one record per item id. */
export const worldSaver = createScreenSaver<ItemInput>({
  delayMs: AUTOSAVE_DELAY_MS,
  write: (id, input) => callCommand("update_worldbuilding_item", { id, input }),
});


export interface WorldForm {
  /** The item being edited; null for a new one (stored only by Create). */
  id: string | null;
  name: string;
  description: string;
  details: Record<string, unknown>;
}

const emptyForm = (): WorldForm => ({ id: null, name: "", description: "", details: {} });

const updateInput = (values: WorldForm): ItemInput => ({ name: values.name.trim(), data: dataFromFields(values) });

export function useWorldItems(projectId: string) {
  const [items, setItems] = useState<WorldbuildingItem[]>([]);
  const [loading, setLoading] = useState(true);
  const [currentType, setCurrentType] = useState<WorldType>("LOCATION");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [form, setFormState] = useState<WorldForm>(emptyForm);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const [dirty, setDirty] = useState(false);
  const { status, setStatus, markSaved } = useSaveStatus();

  const projectRef = useRef(projectId);
  const formRef = useRef<WorldForm>(form);
  const loadSeq = useRef(0);
  // What this tab stored: a list read before a save arrived never shows an older item.
  const sent = useRef(new Map<string, ItemInput>());
  const itemsRef = useRef<WorldbuildingItem[]>([]);
  useEffect(() => {
    itemsRef.current = items;
  });

  /** An item as last typed: its unsaved or last stored values over the listed ones. */
  const withTyped = useCallback((item: WorldbuildingItem): WorldbuildingItem => {
    const typed = worldSaver.latest(item.id) ?? sent.current.get(item.id);
    return typed === undefined ? item : { ...item, ...typed };
  }, []);

  const setForm = useCallback((next: WorldForm) => {
    formRef.current = next;
    setFormState(next);
  }, []);

  const reload = useCallback(async () => {
    const forProject = projectRef.current;
    const seq = ++loadSeq.current;
    try {
      // Read once the saves on their way have ended, so the list holds them.
      await worldSaver.settled();
      const list = await callCommand("list_worldbuilding_items", { projectId: forProject });
      if (projectRef.current === forProject && loadSeq.current === seq) setItems(list.map(withTyped));
    } catch (error) {
      if (projectRef.current !== forProject) return;
      reportFailure(error, { failure: "Failed to load worldbuilding items" });
    }
  }, [withTyped]);

  /** Sends a pending autosave at once. */
  const flush = useCallback(() => worldSaver.flush(), []);

  // What the saver reports about this book's items: the open one shows "Saved", the list is read
  // again; an autosave's failure is shown, a flush's only logged.
  useEffect(
    () =>
      worldSaver.listen({
        saved: (id, input) => {
          if (!itemsRef.current.some((item) => item.id === id)) return;
          sent.current.set(id, input);
          setItems((old) => old.map((item) => (item.id === id ? { ...item, ...input } : item)));
          if (formRef.current.id === id) markSaved();
          void reload();
        },
        failed: (id, error, { byTimer, retry }) => {
          if (!itemsRef.current.some((item) => item.id === id)) return;
          if (!byTimer) {
            reportFailure(error, { failure: "Flush-save failed", quiet: true });
            return;
          }
          if (formRef.current.id === id) setStatus("idle");
          // The saver's own retries of a failed save are only logged: the failure was shown already.
          reportFailure(error, { failure: "Auto-save failed", notice: "Couldn't auto-save", quiet: retry });
        },
      }),
    [markSaved, reload, setStatus],
  );

  // A new book (and the first showing): a pending save goes to its item, then all starts afresh.
  useEffect(() => {
    projectRef.current = projectId;
    sent.current = new Map();
    setItems([]);
    setLoading(true);
    setDialogOpen(false);
    setForm(emptyForm());
    setStatus("idle");
    const forProject = projectId;
    void reload().finally(() => {
      if (projectRef.current === forProject) setLoading(false);
    });
    return () => {
      void flush();
    };
  }, [projectId, flush, reload, setForm, setStatus]);

  const openItem = useCallback(
    (listed: WorldbuildingItem) => {
      void flush();
      const item = withTyped(listed);
      const fields = fieldsFromData(item.data);
      setForm({ id: item.id, name: item.name, ...fields });
      setDetailsOpen(anyDetailFilled(fields.details));
      if (isWorldType(item.type)) setCurrentType(item.type);
      setDirty(false);
      setStatus("idle");
      setDialogOpen(true);
    },
    [flush, setForm, setStatus, withTyped],
  );

  const openNew = useCallback(
    (type: WorldType) => {
      void flush();
      setForm(emptyForm());
      setDetailsOpen(false);
      setCurrentType(type);
      setDirty(false);
      setStatus("idle");
      setDialogOpen(true);
    },
    [flush, setForm, setStatus],
  );

  /** Applies a change to the dialog's fields; an existing item saves itself a second later. */
  const change = useCallback(
    (patch: Partial<Omit<WorldForm, "id">>) => {
      const next = { ...formRef.current, ...patch };
      setForm(next);
      setDirty(true);
      if (next.id === null) return;
      setStatus("saving");
      // An item without a name is not saved: what waited for it is dropped until a name is typed.
      if (next.name.trim() === "") worldSaver.forget(next.id);
      else worldSaver.edit(next.id, updateInput(next));
    },
    [setForm, setStatus],
  );

  const closeDialog = useCallback(() => {
    if (formRef.current.id === null && dirty && !window.confirm("Discard this new entry?")) return;
    void flush();
    setDirty(false);
    setStatus("idle");
    setDialogOpen(false);
  }, [dirty, flush, setStatus]);

  const saveOrCreate = useCallback(async () => {
    const values = formRef.current;
    const forProject = projectRef.current;
    try {
      if (values.id !== null) {
        setStatus("saving");
        if (!(await worldSaver.write(values.id, updateInput(values)))) throw new Error("the item could not be saved");
        if (projectRef.current === forProject) markSaved();
      } else {
        await callCommand("create_worldbuilding_item", {
          input: { projectId: forProject, type: currentType, name: values.name.trim(), data: dataFromFields(values) },
        });
        if (projectRef.current !== forProject) return;
        setDirty(false);
        setDialogOpen(false);
      }
      void reload();
    } catch (error) {
      if (projectRef.current === forProject) setStatus("idle");
      reportFailure(error, { failure: "Failed to save worldbuilding item" });
    }
  }, [currentType, markSaved, reload, setStatus]);

  const remove = useCallback(
    async (item: WorldbuildingItem) => {
      if (!window.confirm(deleteQuestion(item.name, item.seriesId, "item"))) return;
      const deleted = await callOrReport("delete_worldbuilding_item", { id: item.id }, { failure: "Failed to delete worldbuilding item" });
      if (!deleted.ok) return;
      worldSaver.forget(item.id);
      sent.current.delete(item.id);
      void reload();
    },
    [reload],
  );

  return {
    items,
    loading,
    currentType,
    setCurrentType,
    dialogOpen,
    form,
    detailsOpen,
    setDetailsOpen,
    status,
    openItem,
    openNew,
    change,
    closeDialog,
    saveOrCreate,
    remove,
  };
}
