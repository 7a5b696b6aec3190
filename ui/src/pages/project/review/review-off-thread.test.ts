import { afterEach, expect, test, vi } from "vitest";
import { buildReviewReport } from "./review-report";

const nodes = [
  { id: "a", title: "Arrival", content: "The storm came over the harbour. Anna waited by the door.", extra: "not copied" },
  { id: "b", title: "Empty", content: null },
];
const characters = [{ id: "c", payload: { name: "Anna" } }];

/** A stand-in for the browser's Worker that answers with `answer(job)` or fails to start. */
function fakeWorker(behaviour: "answer" | "fail", answer?: (job: unknown) => unknown) {
  const sent: unknown[] = [];
  let started = 0;
  class FakeWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null;
    onerror: ((event: { message: string; preventDefault: () => void }) => void) | null = null;
    constructor() {
      started += 1;
    }
    postMessage(job: { id: number }) {
      sent.push(structuredClone(job));
      queueMicrotask(() => {
        if (behaviour === "fail") this.onerror?.({ message: "blocked by the content policy", preventDefault: () => {} });
        else this.onmessage?.({ data: { id: job.id, ...(answer!(job) as object) } });
      });
    }
    terminate() {}
  }
  vi.stubGlobal("Worker", FakeWorker);
  return { sent, started: () => started };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// The module keeps its worker for the page's life: each test takes a fresh copy of it.
const fresh = async () => {
  vi.resetModules();
  return (await import("./review-off-thread")).buildReviewReportOffThread;
};

test("one worker serves every review; it is sent only what the review reads, and each answer goes to its job", async () => {
  const worker = fakeWorker("answer", (job) => ({ ok: true, report: { from: "worker", job: (job as { id: number }).id } }));
  const build = await fresh();
  const [first, second] = await Promise.all([build(nodes, characters), build(nodes.slice(0, 1), [])]);
  expect(worker.sent[0]).toEqual({
    id: 1,
    nodes: [
      { id: "a", title: "Arrival", content: nodes[0].content },
      { id: "b", title: "Empty", content: null },
    ],
    characters,
  });
  expect([first, second]).toEqual([
    { from: "worker", job: 1 },
    { from: "worker", job: 2 },
  ]);
  expect(worker.started()).toBe(1);
});

test("a failure inside the worker rejects with its text", async () => {
  fakeWorker("answer", () => ({ ok: false, error: "out of memory" }));
  const build = await fresh();
  await expect(build(nodes, characters)).rejects.toThrow("out of memory");
});

test("a worker that cannot run leaves the review to the page, with the same report", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fakeWorker("fail");
  const build = await fresh();
  const report = await build(nodes, characters);
  expect({ ...report, generatedAt: "" }).toEqual({ ...buildReviewReport(nodes, characters), generatedAt: "" });
});
