import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { fakeCore, type FakeCore } from "../../../test/fake-core";
import { chapterRecord, projectRecord, TWO_CHAPTER_READING, twoChapterBinder } from "../../../test/project-fixtures";

let core: FakeCore;
const chat = vi.fn<(messages: { role: string; content: string }[], options: unknown) => Promise<string>>();
const notify = { message: vi.fn(), info: vi.fn(), success: vi.fn(), warning: vi.fn(), error: vi.fn(), dismissAll: vi.fn() };
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
vi.mock("../../../components/notifications", () => ({ notify }));
vi.mock("../../../ai", async (original) => ({ ...(await original<typeof import("../../../ai")>()), runChat: (m: never, o: unknown) => chat(m, o) }));
const { ReviewTab } = await import("./review-tab");
const { AiTimeoutError } = await import("../../../ai");
const { leaveBook } = await import("../book-work");

const books: Record<string, string[]> = {
  p1: ["The lamp glowed. She waited by the door.", "Without warning the storm came."],
  p2: ["One short chapter here."],
};

beforeEach(() => {
  sessionStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  chat.mockReset();
  for (const spy of Object.values(notify)) spy.mockReset();
  core = fakeCore({
    get_project: ({ id }: Record<string, unknown>) => projectRecord({ id: id as string, title: id === "p1" ? "Moon" : "Sun" }),
    list_chapters: ({ projectId }: Record<string, unknown>) =>
      books[projectId as string].map((content, i) => chapterRecord({ id: `${projectId as string}-n${i}`, title: `Chapter ${i + 1}`, content })),
    list_characters: [],
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

test("each project shows its own cached report, and one without a report shows the empty state", async () => {
  const view = render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run Review" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("Analyzed 2 chapters (13 words)"));
  expect(screen.getByTestId("review-summary").textContent).toContain("2 chapters, 13 words");
  expect(screen.getByRole("button", { name: "Re-run" })).toBeTruthy();

  view.rerender(<ReviewTab projectId="p2" />);
  expect(screen.getByText("Run the review to see your manuscript's vitals")).toBeTruthy();
  expect(screen.queryByTestId("review-vitals")).toBeNull();

  view.rerender(<ReviewTab projectId="p1" />);
  expect(screen.getByTestId("review-summary").textContent).toContain("2 chapters, 13 words");
});

test("the presence heatmap shows the chapters and scenes in the order the manuscript reads", async () => {
  core.answers.set("list_chapters", twoChapterBinder((title) => `Mara waits in ${title}.`));
  core.answers.set("list_characters", [{ id: "mara", payload: { coreInfo: { fullName: "Mara" } } }]);
  render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run Review" }));
  const heatmap = await screen.findByTestId("review-heatmap");
  expect([...heatmap.querySelectorAll("thead th[title]")].map((th) => th.getAttribute("title"))).toEqual(TWO_CHAPTER_READING);
});

test("Run with AI without a report runs the review first and uses its report at once", async () => {
  // Session storage refuses writes: the AI run must still find the report just built.
  const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new Error("quota");
  });
  chat.mockResolvedValue(JSON.stringify({ findings: [{ phrase: "lamp glowed", sample: "The lamp glowed." }] }));
  render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("AI augmentation complete across 2 chapters."));
  expect(notify.error).not.toHaveBeenCalled();
  expect(screen.getByTestId("ai-cliches").textContent).toContain("lamp glowed");
  setItem.mockRestore();
});

test.each([
  { name: "a refused connection", failure: new Error("AI provider is not running — start Ollama or LM Studio and try again"), notice: "AI provider isn't running. Start Ollama or LM Studio and try again." },
  { name: "a time-out", failure: new AiTimeoutError(90000), notice: new AiTimeoutError(90000).message },
])("a run failing mid-way on $name leaves the earlier report exactly as it was", async ({ failure, notice }) => {
  chat.mockResolvedValue(JSON.stringify({ findings: [{ phrase: "first run find" }] }));
  render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("AI augmentation complete across 2 chapters."));
  const before = sessionStorage.getItem("tallowind:review-report:p1");

  chat.mockReset();
  chat.mockResolvedValueOnce(JSON.stringify({ findings: [{ phrase: "second run find" }] }));
  chat.mockRejectedValueOnce(failure);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith(notice));
  await screen.findByRole("button", { name: "Run with AI" });
  expect(screen.getByTestId("ai-cliches").textContent).toContain("first run find");
  expect(screen.getByTestId("ai-cliches").textContent).not.toContain("second run find");
  expect(sessionStorage.getItem("tallowind:review-report:p1")).toBe(before);
});

test("an AI run goes on while the tab is away, and only leaving the book stops it", async () => {
  const answers: ((text: string) => void)[] = [];
  chat.mockImplementation(() => new Promise<string>((resolve) => answers.push(resolve)));
  const first = render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(answers).toHaveLength(1));
  // Another workspace tab: the Review tab is unmounted while chapter 1 is asked.
  first.unmount();
  answers[0](JSON.stringify({ findings: [{ phrase: "lamp glowed" }] }));
  await waitFor(() => expect(answers).toHaveLength(2));

  // Back on the tab: the run is still going, at chapter 2, and can be cancelled there.
  render(<ReviewTab projectId="p1" />);
  expect(await screen.findByRole("button", { name: "Cancel" })).toBeTruthy();
  expect(screen.getByTestId("ai-progress").textContent).toContain("chapter 2 of 2 (Chapter 2)");
  answers[1](JSON.stringify({ findings: [{ phrase: "storm came" }] }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("AI augmentation complete across 2 chapters."));
  expect(screen.getByTestId("ai-cliches").textContent).toContain("lamp glowed");
  expect(screen.getByTestId("ai-cliches").textContent).toContain("storm came");
  expect(chat).toHaveBeenCalledTimes(2);
  cleanup();

  // Leaving the book stops its run before the next chapter, without a notice on another screen.
  notify.success.mockReset();
  render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(answers).toHaveLength(3));
  cleanup();
  leaveBook("p1");
  answers[2](JSON.stringify({ findings: [] }));
  render(<ReviewTab projectId="p1" />);
  await screen.findByRole("button", { name: "Run with AI" });
  expect(answers).toHaveLength(3);
  expect(notify.success).not.toHaveBeenCalled();
  expect(notify.info).not.toHaveBeenCalled();
});

test("chapter re-runs wait while a whole AI run is busy", async () => {
  sessionStorage.setItem("tallowind:review-report:p1", "{broken");
  render(<ReviewTab projectId="p1" />);
  expect(screen.getByTestId("review-empty")).toBeTruthy();
  chat.mockResolvedValue(JSON.stringify({ findings: [] }));
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("AI augmentation complete across 2 chapters."));
  fireEvent.click(screen.getAllByRole("button", { name: /Chapter 1/ })[0]);
  const rerun = () => screen.getByRole("button", { name: "Re-run AI on this chapter" }) as HTMLButtonElement;
  expect(rerun().disabled).toBe(false);

  let answer: (text: string) => void = () => {};
  chat.mockImplementation(() => new Promise<string>((resolve) => (answer = resolve)));
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await screen.findByRole("button", { name: "Cancel" });
  expect(rerun().disabled).toBe(true);
  fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
  answer(JSON.stringify({ findings: [] }));
  await waitFor(() => expect(notify.info).toHaveBeenCalledWith("AI run cancelled. Showing partial results."));
  expect(rerun().disabled).toBe(false);
});

test("Copy writes the Markdown report and Copy all the diagnostics; a refused clipboard is said so", async () => {
  const writeText = vi.fn<(text: string) => Promise<void>>().mockResolvedValue(undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  chat.mockResolvedValue("");
  render(<ReviewTab projectId="p1" />);
  fireEvent.click(screen.getByRole("button", { name: "Run with AI" }));
  await waitFor(() => expect(notify.warning).toHaveBeenCalledWith("AI run complete with 2 chapters failing. Re-running usually fixes transient errors."));

  fireEvent.click(screen.getByRole("button", { name: "Copy" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("Report copied to clipboard"));
  expect(writeText.mock.calls[0][0]).toMatch(/^# Review Report — Moon\n/);

  fireEvent.click(screen.getByRole("button", { name: "Copy all" }));
  await waitFor(() => expect(notify.success).toHaveBeenCalledWith("Copied 2 entries to clipboard"));
  expect(writeText.mock.calls[1][0]).toMatch(/^=== HARD FAILURES \(no findings\) ===\n\n--- Hard failure 1 ---\nChapter: Chapter 1\n/);

  writeText.mockRejectedValue(new Error("denied"));
  fireEvent.click(screen.getByRole("button", { name: "Copy" }));
  await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Couldn't copy to clipboard"));
});
