// The dashboard's data: the project list and the waiting ideas, read from the core when the screen
// opens, and the actions on them. A failed call is logged and, where the writer acted, shown. The
// project list is read once the Idea tab's saves on their way have ended, so a title or idea typed
// just before the writer left a book shows on its card.
import { useCallback, useEffect, useState } from "react";
import { callOrReport } from "../../components/call-or-report";
import { notify } from "../../components/notifications";
import type { Project } from "../../core/records/projects";
import type { QuickIdea } from "../../core/records/quick-ideas";
import { cutToUnits } from "../../lib/cut-text";
import { ideaSaver } from "../project/idea/use-idea-copies";

/** How much of a title a notice quotes; the notice itself cuts it to a few lines. */
const NOTICE_TITLE_UNITS = 200;
const noticeTitle = (title: string) => (title.length > NOTICE_TITLE_UNITS ? `${cutToUnits(title, NOTICE_TITLE_UNITS)}…` : title);

const leaveQuestion = (title: string) =>
  `Leave the series? "${title}" will get its own private copy of every shared character, worldbuilding item, and consistency rule. The other books in the series will not be affected.`;
const leftNotice = (title: string) => `"${title}" left the series. Its cast and world are now standalone.`;

export interface DashboardData {
  projects: Project[];
  /** Yes until the first read of the project list has answered. */
  loading: boolean;
  /** The ideas not yet triaged, in the core's order. */
  ideas: QuickIdea[];
  /** Reads the project list again (after an import added a book). */
  reloadProjects: () => Promise<void>;
  /** Trashes the book at once; the notice offers Undo. Yes once it is gone from the list. */
  trashProject: (project: Project) => Promise<boolean>;
  /** Asks first; the book then gets its own copy of what its series shared. */
  leaveSeries: (project: Project) => Promise<void>;
  /** Yes when the idea left the panel. */
  triageIdea: (idea: QuickIdea) => Promise<boolean>;
  /** Yes when the idea left the panel. */
  deleteIdea: (idea: QuickIdea) => Promise<boolean>;
}

export function useDashboardData(): DashboardData {
  const [projects, setProjects] = useState<Project[]>([]);
  const [loading, setLoading] = useState(true);
  const [ideas, setIdeas] = useState<QuickIdea[]>([]);

  const loadProjects = useCallback(async () => {
    await ideaSaver.settled();
    const listed = await callOrReport("list_projects", {}, { failure: "Failed to load projects" });
    if (listed.ok) setProjects(listed.answer);
    setLoading(false);
  }, []);

  useEffect(() => {
    void loadProjects();
    void callOrReport("list_quick_ideas", {}, { failure: "Failed to load ideas", quiet: true }).then((listed) => {
      if (listed.ok) setIdeas(listed.answer.filter((idea) => !idea.triaged));
    });
  }, [loadProjects]);

  const restoreProject = async (project: Project) => {
    const restored = await callOrReport("restore_project", { id: project.id }, { failure: "Failed to restore project" });
    if (restored.ok) await loadProjects();
  };

  const trashProject = async (project: Project) => {
    const trashed = await callOrReport("delete_project", { id: project.id }, { failure: "Failed to delete project" });
    if (!trashed.ok) return false;
    notify.message("Moved to trash", {
      description: noticeTitle(project.title),
      duration: 8000,
      action: { label: "Undo", onClick: () => void restoreProject(project) },
    });
    await loadProjects();
    return true;
  };

  const leaveSeries = async (project: Project) => {
    if (!window.confirm(leaveQuestion(project.title))) return;
    const left = await callOrReport(
      "leave_series",
      { projectId: project.id },
      { failure: "Failed to leave series", withReason: true },
    );
    if (!left.ok) return;
    notify.success(leftNotice(noticeTitle(project.title)));
    await loadProjects();
  };

  const dropIdea = (idea: QuickIdea) => setIdeas((current) => current.filter((other) => other.id !== idea.id));

  const triageIdea = async (idea: QuickIdea) => {
    const triaged = await callOrReport(
      "update_quick_idea",
      { id: idea.id, input: { triaged: true } },
      { failure: "Failed to triage idea", quiet: true },
    );
    if (triaged.ok) dropIdea(idea);
    return triaged.ok;
  };

  const deleteIdea = async (idea: QuickIdea) => {
    const deleted = await callOrReport("delete_quick_idea", { id: idea.id }, { failure: "Failed to delete idea", quiet: true });
    if (deleted.ok) dropIdea(idea);
    return deleted.ok;
  };

  return { projects, loading, ideas, reloadProjects: loadProjects, trashProject, leaveSeries, triageIdea, deleteIdea };
}
