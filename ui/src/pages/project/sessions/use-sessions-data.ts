// What the Sessions tab reads once per project: the statistics, the next steps and the daily goal.
import { useEffect, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { callCommand } from "../../../core/commands";
import type { ProjectStats } from "../../../core/records/project-stats";
import { binderOrder } from "../../../lib/binder-tree";
import { nextSteps, type NextStep } from "./next-steps";

export function useSessionsData(projectId: string) {
  const [stats, setStats] = useState<ProjectStats | null>(null);
  const [steps, setSteps] = useState<NextStep[]>([]);
  const [stepsLoading, setStepsLoading] = useState(true);
  const [goal, setGoal] = useState(0);

  useEffect(() => {
    let live = true;
    void callOrReport("get_project_stats", { projectId }, { failure: "Failed to load project stats", quiet: true }).then((outcome) => {
      if (live && outcome.ok) setStats(outcome.answer);
    });
    setStepsLoading(true);
    Promise.all([
      callCommand("get_project", { id: projectId }),
      callCommand("list_chapters", { projectId }),
      callCommand("list_characters", { projectId }),
      callCommand("get_project_stats", { projectId }),
      callCommand("list_scene_notes", { projectId }),
    ])
      .then(([project, chapters, characters, projectStats, notes]) => {
        if (!live) return;
        setSteps(
          nextSteps({
            idea: project.idea,
            outline: project.outline,
            // "The first" node a suggestion names is the first the manuscript reads.
            chapters: binderOrder(chapters),
            characterCount: characters.length,
            stats: projectStats,
            notes,
          }),
        );
      })
      .catch((error: unknown) => reportFailure(error, { failure: "Failed to load next steps", quiet: true }))
      .finally(() => {
        if (live) setStepsLoading(false);
      });
    return () => {
      live = false;
    };
  }, [projectId]);

  // The goal is read afresh, not from the settings cache, so a goal changed in Settings shows here.
  useEffect(() => {
    let live = true;
    callCommand("get_settings").then(
      (settings) => {
        if (live) setGoal(typeof settings.dailyWordGoal === "number" && settings.dailyWordGoal > 0 ? settings.dailyWordGoal : 0);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  return { stats, steps, stepsLoading, goal };
}
