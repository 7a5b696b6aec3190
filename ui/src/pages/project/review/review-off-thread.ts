// The review built in a worker, so a long manuscript does not hold the page (no paint, no input)
// while it is read. One worker serves the page's reviews. Where no worker can run (a test's page
// without workers, or one whose script failed to load), the report is built on the page's thread.
import { reportFailure } from "../../../components/call-or-report";
import { buildReviewReport } from "./review-report";
import type { ReviewCharacter, ReviewNode, ReviewReport } from "./review-types";
import type { ReviewAnswer, ReviewJob } from "./review-worker";

// Long enough for the browser to paint the busy state before a build on the page's thread starts.
const PAINT_DELAY_MS = 10;

async function onPageThread(nodes: readonly ReviewNode[], characters: readonly ReviewCharacter[]): Promise<ReviewReport> {
  await new Promise((resolve) => setTimeout(resolve, PAINT_DELAY_MS));
  return buildReviewReport(nodes, characters);
}

interface Waiting {
  resolve: (report: ReviewReport) => void;
  reject: (error: Error) => void;
  /** The page's own build, for a worker that cannot run. */
  fallback: () => void;
}

let worker: Worker | null = null;
let jobs = 0;
const waiting = new Map<number, Waiting>();

function startWorker(): Worker {
  const started = new Worker(new URL("./review-worker.ts", import.meta.url), { type: "module", name: "review" });
  started.onmessage = (event: MessageEvent<ReviewAnswer>) => {
    const answer = event.data;
    const job = waiting.get(answer.id);
    if (!job) return;
    waiting.delete(answer.id);
    if (answer.ok) job.resolve(answer.report);
    else job.reject(new Error(answer.error));
  };
  // The worker's script did not load or run: the page builds what was asked, and the next review
  // tries a new worker.
  started.onerror = (event) => {
    event.preventDefault();
    reportFailure(event.message, { failure: "The review's worker failed", quiet: true });
    started.terminate();
    if (worker === started) worker = null;
    const left = [...waiting.values()];
    waiting.clear();
    for (const job of left) job.fallback();
  };
  return started;
}

/** The report of the nodes and characters, built in the worker; rejects with the failure's text. */
export function buildReviewReportOffThread(nodes: readonly ReviewNode[], characters: readonly ReviewCharacter[]): Promise<ReviewReport> {
  if (typeof Worker === "undefined") return onPageThread(nodes, characters);
  return new Promise<ReviewReport>((resolve, reject) => {
    const fallback = () => void onPageThread(nodes, characters).then(resolve, reject);
    try {
      worker ??= startWorker();
    } catch (error) {
      reportFailure(error, { failure: "The review's worker did not start", quiet: true });
      fallback();
      return;
    }
    jobs += 1;
    waiting.set(jobs, { resolve, reject, fallback });
    // Only what the review reads is copied to the worker, not every field of the book's list.
    const job: ReviewJob = {
      id: jobs,
      nodes: nodes.map(({ id, title, content }) => ({ id, title, content })),
      characters: characters.map(({ id, payload }) => ({ id, payload })),
    };
    worker.postMessage(job);
  });
}
