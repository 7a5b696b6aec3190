// What the workspace hands to each of its tabs.
import type { Project } from "../../core/records/projects";
import type { SessionTimer } from "./session-timer";
import type { TabValue } from "./workspace-tabs";

export interface WorkspaceTabProps {
  projectId: string;
  project: Project;
  /** Takes a re-read record of the open project (a record of another project is ignored). */
  onProjectUpdate: (project: Project) => void;
  onNavigateTab: (tab: TabValue) => void;
  /** Yes while the address asks the Outline tab to generate an outline. */
  autoGenerate: boolean;
  onGenerationComplete: () => void;
  /** The open project's writing session. */
  sessionTimer: SessionTimer;
}
