import { afterEach, expect, test, vi } from "vitest";
import { buildReviewReportOffThread } from "./review-off-thread";
import { buildReviewReport } from "./review-report";

const nodes = [
  { id: "a", title: "Arrival", content: "The storm came over the harbour. Anna waited by the door.", extra: "not copied" },
  { id: "b", title: "Empty", content: null },
];
const characters = [{ id: "c", payload: { name: "Anna" } }];

/** A stand-in for the browser's Worker that answers with `answer(job)` or fails to start. */
function fakeWorker(behaviour: "answer" | "fail", answer?: (job: unknown) => unknown) {
  const sent: unknown[] = [];
  class FakeWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null;
    onerror: ((event: { message: string; preventDefault: () => void }) => void) | null = null;
    terminated = false;
    postMessage(job: unknown) {
      sent.push(structuredClone(job));
      queueMicrotask(() => {
        if (behaviour === "fail") this.onerror?.({ message: "blocked by the content policy", preventDefault: () => {} });
        else this.onmessage?.({ data: answer!(job) });
      });
    }
    terminate() {
      this.terminated = true;
    }
  }
  vi.stubGlobal("Worker", FakeWorker);
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

test("the worker is sent only what the review reads, and its report is answered", async () => {
  const sent = fakeWorker("answer", (job) => ({ ok: true, report: { from: "worker", job } }));
  const report = await buildReviewReportOffThread(nodes, characters);
  expect(sent).toEqual([
    {
      nodes: [
        { id: "a", title: "Arrival", content: nodes[0].content },
        { id: "b", title: "Empty", content: null },
      ],
      characters,
    },
  ]);
  expect(report).toMatchObject({ from: "worker" });
});

test("a failure inside the worker rejects with its text", async () => {
  fakeWorker("answer", () => ({ ok: false, error: "out of memory" }));
  await expect(buildReviewReportOffThread(nodes, characters)).rejects.toThrow("out of memory");
});

test("a worker that cannot run leaves the review to the page, with the same report", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fakeWorker("fail");
  const report = await buildReviewReportOffThread(nodes, characters);
  expect({ ...report, generatedAt: "" }).toEqual({ ...buildReviewReport(nodes, characters), generatedAt: "" });
});
