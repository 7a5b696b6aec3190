// The review built in a worker, so a long manuscript does not hold the page (no paint, no input)
// while it is read. Where no worker can run (a test's page without workers, or one that failed to
// start), the report is built on the page's thread as before.
import { buildReviewReport } from "./review-report";
import type { ReviewCharacter, ReviewNode, ReviewReport } from "./review-types";
import type { ReviewAnswer, ReviewJob } from "./review-worker";

// Long enough for the browser to paint the busy state before a build on the page's thread starts.
const PAINT_DELAY_MS = 10;

async function onPageThread(nodes: readonly ReviewNode[], characters: readonly ReviewCharacter[]): Promise<ReviewReport> {
  await new Promise((resolve) => setTimeout(resolve, PAINT_DELAY_MS));
  return buildReviewReport(nodes, characters);
}

/** The report of the nodes and characters, built in a worker; rejects with the failure's text. */
export function buildReviewReportOffThread(nodes: readonly ReviewNode[], characters: readonly ReviewCharacter[]): Promise<ReviewReport> {
  if (typeof Worker === "undefined") return onPageThread(nodes, characters);
  // Only what the review reads is copied to the worker, not every field of the 2,000-node list.
  const job: ReviewJob = {
    nodes: nodes.map(({ id, title, content }) => ({ id, title, content })),
    characters: characters.map(({ id, payload }) => ({ id, payload })),
  };
  return new Promise<ReviewReport>((resolve, reject) => {
    let worker: Worker;
    try {
      worker = new Worker(new URL("./review-worker.ts", import.meta.url), { type: "module", name: "review" });
    } catch (error) {
      console.error("The review's worker did not start:", error);
      onPageThread(nodes, characters).then(resolve, reject);
      return;
    }
    worker.onmessage = (event: MessageEvent<ReviewAnswer>) => {
      worker.terminate();
      if (event.data.ok) resolve(event.data.report);
      else reject(new Error(event.data.error));
    };
    // The worker's script did not load or run: the page builds the report itself.
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      console.error("The review's worker failed:", event.message);
      onPageThread(nodes, characters).then(resolve, reject);
    };
    worker.postMessage(job);
  });
}
