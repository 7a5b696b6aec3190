// The project's story themes for the Compass tab: listed once per book, then kept in step with each
// answer of a create, update or delete. Answers for a book the tab has left are dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport } from "../../../components/call-or-report";
import type { Theme, UpdateTheme } from "../../../core/records/themes";

export function useThemes(projectId: string) {
  const [themes, setThemes] = useState<Theme[]>([]);
  const current = useRef(projectId);

  useEffect(() => {
    current.current = projectId;
    setThemes([]);
    void callOrReport("list_themes", { projectId }, { failure: "Failed to load themes", quiet: true }).then((outcome) => {
      if (outcome.ok && current.current === projectId) setThemes(outcome.answer);
    });
  }, [projectId]);

  /** Answers whether the theme was added. */
  const create = useCallback(async (name: string, description: string, color: string) => {
    const forProject = current.current;
    const input = { projectId: forProject, name: name.trim(), color, ...(description.trim() ? { description: description.trim() } : {}) };
    const outcome = await callOrReport("create_theme", { input }, { failure: "Failed to create theme" });
    if (outcome.ok && current.current === forProject) setThemes((old) => [...old, outcome.answer]);
    return outcome.ok;
  }, []);

  /** Answers whether the theme was saved. */
  const update = useCallback(async (theme: Theme, name: string, color: string) => {
    const input: UpdateTheme = { color };
    if (name.trim()) input.name = name.trim();
    if (theme.description?.trim()) input.description = theme.description.trim();
    const outcome = await callOrReport("update_theme", { id: theme.id, input }, { failure: "Failed to update theme" });
    if (outcome.ok) setThemes((old) => old.map((t) => (t.id === theme.id ? outcome.answer : t)));
    return outcome.ok;
  }, []);

  const remove = useCallback(async (theme: Theme) => {
    const outcome = await callOrReport("delete_theme", { id: theme.id }, { failure: "Failed to delete theme" });
    if (outcome.ok) setThemes((old) => old.filter((t) => t.id !== theme.id));
  }, []);

  return { themes, create, update, remove };
}
