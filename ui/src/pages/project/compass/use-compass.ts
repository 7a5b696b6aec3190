// The compass of one project: loaded when the tab opens or the workspace moves to another book, and
// saved only on "Save Compass". The working copy remembers the book it was loaded for; an answer
// for a book the tab has left is dropped, and a save goes only to the book the copy belongs to.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { compassForm, compassPayload, type CompassForm } from "./compass-form";

type Status = "loading" | "ready" | "failed";

export function useCompass(projectId: string) {
  const [copy, setCopy] = useState<{ projectId: string; status: Status; form: CompassForm }>(() => ({
    projectId,
    status: "loading",
    form: compassForm(null),
  }));
  const [saving, setSaving] = useState(false);
  const current = useRef(projectId);

  const load = useCallback(async (forProject: string) => {
    setCopy({ projectId: forProject, status: "loading", form: compassForm(null) });
    try {
      const compass = await callCommand("get_story_compass", { projectId: forProject });
      if (current.current === forProject) setCopy({ projectId: forProject, status: "ready", form: compassForm(compass) });
    } catch (error) {
      if (current.current !== forProject) return;
      reportFailure(error, { failure: "Failed to load compass" });
      // Without the stored values a save would overwrite them with whatever the form holds.
      setCopy({ projectId: forProject, status: "failed", form: compassForm(null) });
    }
  }, []);

  useEffect(() => {
    current.current = projectId;
    void load(projectId);
  }, [projectId, load]);

  const edit = useCallback((change: (form: CompassForm) => Partial<CompassForm>) => {
    setCopy((old) => ({ ...old, form: { ...old.form, ...change(old.form) } }));
  }, []);

  const save = useCallback(async () => {
    if (copy.status !== "ready" || copy.projectId !== current.current) return;
    setSaving(true);
    const saved = await callOrReport("upsert_story_compass", { input: compassPayload(copy.projectId, copy.form) }, { failure: "Failed to save compass" });
    if (saved.ok) notify.success("Compass saved");
    setSaving(false);
  }, [copy]);

  const shown = copy.projectId === projectId ? copy : { projectId, status: "loading" as Status, form: compassForm(null) };
  return { form: shown.form, status: shown.status, saving, edit, save, retry: () => void load(projectId) };
}
