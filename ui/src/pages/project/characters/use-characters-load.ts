// The loading of each book the tab shows (the first showing too): the old book's state goes, then
// the cast, its links and the book record are read, each answer dropped if the writer has moved on.
import { useEffect } from "react";
import { callOrReport } from "../../../components/call-or-report";
import { firstOpenSections, type CharactersCore } from "./characters-core";

export function useCharactersLoad(core: CharactersCore, projectId: string): void {
  useEffect(() => {
    core.projectRef.current = projectId;
    core.sent.current = new Map();
    core.setCharacters([]);
    core.setRelationships([]);
    core.setProject(null);
    core.setLoading(true);
    core.clearSelection();
    core.setOpenSections(firstOpenSections());
    const forProject = projectId;
    void core.reloadCharacters().finally(() => {
      if (core.projectRef.current === forProject) core.setLoading(false);
    });
    void core.reloadRelationships();
    void callOrReport("get_project", { id: forProject }, { failure: "Failed to load project", quiet: true }).then((loaded) => {
      if (loaded.ok && core.projectRef.current === forProject) core.setProject(loaded.answer);
    });
  }, [core, projectId]);
}
