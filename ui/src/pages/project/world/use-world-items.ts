// The World tab's data and actions: the book's items, the item dialog's fields, the autosave of an
// existing item and its flush. Loads and saves are tied to the book they were started for.
import { useCallback, useEffect, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import { callCommand, onFlush } from "../../../core/commands";
import type { WorldbuildingItem } from "../../../core/records/worldbuilding-items";
import { deleteQuestion } from "../../../lib/delete-question";
import { anyDetailFilled, dataFromFields, fieldsFromData, isWorldType, type WorldType } from "./world-items";
import { useSaveStatus } from "../../../hooks/use-save-status";

export const AUTOSAVE_DELAY_MS = 1000;


export interface WorldForm {
  /** The item being edited; null for a new one (stored only by Create). */
  id: string | null;
  name: string;
  description: string;
  details: Record<string, unknown>;
}

const emptyForm = (): WorldForm => ({ id: null, name: "", description: "", details: {} });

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
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const loadSeq = useRef(0);

  const setForm = useCallback((next: WorldForm) => {
    formRef.current = next;
    setFormState(next);
  }, []);

  const reload = useCallback(async () => {
    const forProject = projectRef.current;
    const seq = ++loadSeq.current;
    try {
      const list = await callCommand("list_worldbuilding_items", { projectId: forProject });
      if (projectRef.current === forProject && loadSeq.current === seq) setItems(list);
    } catch (error) {
      if (projectRef.current !== forProject) return;
      console.error("Failed to load worldbuilding items:", error);
      notify.error("Failed to load worldbuilding items");
    }
  }, []);

  const updateInput = (values: WorldForm) => ({ name: values.name.trim(), data: dataFromFields(values) });

  const cancelTimer = useCallback(() => {
    const pending = timer.current !== null;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    return pending;
  }, []);

  /** Sends a pending autosave at once (an existing item with a name only). */
  const flush = useCallback(async () => {
    if (!cancelTimer()) return;
    const values = formRef.current;
    if (values.id === null || values.name.trim() === "") return;
    try {
      await callCommand("update_worldbuilding_item", { id: values.id, input: updateInput(values) });
    } catch (error) {
      console.error("Flush-save failed:", error);
    }
  }, [cancelTimer]);

  const autosave = useCallback(async () => {
    const values = formRef.current;
    if (values.id === null || values.name.trim() === "") return;
    const forProject = projectRef.current;
    try {
      await callCommand("update_worldbuilding_item", { id: values.id, input: updateInput(values) });
      if (projectRef.current !== forProject) return;
      markSaved();
      void reload();
    } catch (error) {
      if (projectRef.current !== forProject) return;
      console.error("Auto-save failed:", error);
      setStatus("idle");
      notify.error("Couldn't auto-save");
    }
  }, [markSaved, reload, setStatus]);

  // A new book (and the first showing): a pending save goes to its item, then all starts afresh.
  useEffect(() => {
    projectRef.current = projectId;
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

  useEffect(() => onFlush(flush), [flush]);

  const openItem = useCallback(
    (item: WorldbuildingItem) => {
      void flush();
      const fields = fieldsFromData(item.data);
      setForm({ id: item.id, name: item.name, ...fields });
      setDetailsOpen(anyDetailFilled(fields.details));
      if (isWorldType(item.type)) setCurrentType(item.type);
      setDirty(false);
      setStatus("idle");
      setDialogOpen(true);
    },
    [flush, setForm, setStatus],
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
      cancelTimer();
      timer.current = setTimeout(() => {
        timer.current = null;
        void autosave();
      }, AUTOSAVE_DELAY_MS);
    },
    [autosave, cancelTimer, setForm, setStatus],
  );

  const closeDialog = useCallback(() => {
    if (formRef.current.id === null && dirty && !window.confirm("Discard this new entry?")) return;
    void flush();
    setDirty(false);
    setStatus("idle");
    setDialogOpen(false);
  }, [dirty, flush, setStatus]);

  const saveOrCreate = useCallback(async () => {
    cancelTimer();
    const values = formRef.current;
    const forProject = projectRef.current;
    try {
      if (values.id !== null) {
        setStatus("saving");
        await callCommand("update_worldbuilding_item", { id: values.id, input: updateInput(values) });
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
      console.error("Failed to save worldbuilding item:", error);
      if (projectRef.current === forProject) setStatus("idle");
      notify.error("Failed to save worldbuilding item");
    }
  }, [cancelTimer, currentType, markSaved, reload, setStatus]);

  const remove = useCallback(
    async (item: WorldbuildingItem) => {
      if (!window.confirm(deleteQuestion(item.name, item.seriesId, "item"))) return;
      try {
        await callCommand("delete_worldbuilding_item", { id: item.id });
        void reload();
      } catch (error) {
        console.error("Failed to delete worldbuilding item:", error);
        notify.error("Failed to delete worldbuilding item");
      }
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
