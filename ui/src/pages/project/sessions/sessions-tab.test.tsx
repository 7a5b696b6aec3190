import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import type { Chapter } from "../../../core/records/chapters";
import type { ProjectStats } from "../../../core/records/project-stats";
import { fakeCore, settingsRecord, type FakeCore } from "../../../test/fake-core";
import { projectRecord, TWO_CHAPTER_READING, twoChapterBinder } from "../../../test/project-fixtures";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { SessionsTab } = await import("./sessions-tab");
const { SessionTimer } = await import("../session-timer");

const stats: ProjectStats = {
  totalWords: 0,
  chapterCount: 6,
  chaptersWithContent: 0,
  characterCount: 1,
  worldbuildingCount: 0,
  consistencyCount: 1,
  sceneCount: 4,
  relationshipCount: 0,
  timelineEventCount: 0,
  exportCount: 1,
  unresolvedNotes: 0,
  snapshotCount: 0,
};

function renderTab(nodes: Chapter[]) {
  core = fakeCore({
    get_project: projectRecord({ id: "p1", idea: "An idea" }),
    get_project_stats: stats,
    list_chapters: nodes,
    list_characters: [{ id: "c1" }],
    list_scene_notes: [],
    get_settings: settingsRecord(),
  });
  const timer = new SessionTimer("p1");
  render(<SessionsTab projectId="p1" sessionTimer={timer} onNavigateTab={() => {}} />);
  return timer;
}

afterEach(cleanup);

test("the chapter breakdown lists every node in the order the manuscript reads", async () => {
  const timer = renderTab(twoChapterBinder((title) => `${title} words`));
  const breakdown = screen.getByRole("heading", { name: "Chapter Breakdown" }).closest("section")!;
  await waitFor(() => expect(within(breakdown).queryAllByRole("listitem")).toHaveLength(6));
  expect(within(breakdown).getAllByRole("listitem").map((row) => row.querySelector("span")?.textContent)).toEqual(TWO_CHAPTER_READING);
  timer.dispose();
});

test("a suggestion names the first empty chapter the manuscript reads", async () => {
  const timer = renderTab(twoChapterBinder((title) => (title === "The Ledger" || title === "The Names" ? null : `${title} words`)));
  await screen.findByText("Draft 2 Empty Chapter(s)");
  expect(screen.getByText('"The Ledger" needs content. Use AI Draft to get started.')).toBeTruthy();
  timer.dispose();
});
