// What the Exports tab reads at mount: every record of the book an export may hold, and the
// export history.
import { useEffect, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { ExportHistory } from "../../../core/records/export-history";
import type { ProjectRecords } from "../../../transfer/export/project-backup";

export function useExportsData(projectId: string) {
  const [records, setRecords] = useState<ProjectRecords | null>(null);
  const [history, setHistory] = useState<ExportHistory[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    Promise.all([
      callCommand("get_project", { id: projectId }),
      callCommand("list_chapters", { projectId }),
      callCommand("list_characters", { projectId }),
      callCommand("list_consistency_items", { projectId }),
      callCommand("list_worldbuilding_items", { projectId }),
      callCommand("list_relationships", { projectId }),
      callCommand("list_timeline_events", { projectId }),
      callCommand("get_story_compass", { projectId }).catch(() => null),
      callCommand("list_exports", { projectId }),
    ])
      .then(([project, chapters, characters, consistency, worldbuilding, relationships, timeline, compass, exports]) => {
        if (!live) return;
        setRecords({ project, chapters, characters, consistency, worldbuilding, relationships, timeline, compass: compass ?? null });
        setHistory(exports);
      })
      // One notice for the nine reads: the tab needs them all.
      .catch((error: unknown) => reportFailure(error, { failure: "Failed to load export data" }))
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [projectId]);

  return { records, history, setHistory, loading };
}
