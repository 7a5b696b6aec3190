// The review's worker: builds the report of the nodes and characters of each job it is sent, away
// from the page's thread, and answers with the report or the failure's text under the job's id.
// It stays for the page's life, so the cliché pattern is compiled once, not once per review.
import { buildReviewReport } from "./review-report";
import type { ReviewCharacter, ReviewNode, ReviewReport } from "./review-types";

export interface ReviewJob {
  id: number;
  nodes: ReviewNode[];
  characters: ReviewCharacter[];
}

export type ReviewAnswer = { id: number } & ({ ok: true; report: ReviewReport } | { ok: false; error: string });

self.onmessage = (event: MessageEvent<ReviewJob>) => {
  const { id, nodes, characters } = event.data;
  let answer: ReviewAnswer;
  try {
    answer = { id, ok: true, report: buildReviewReport(nodes, characters) };
  } catch (error) {
    answer = { id, ok: false, error: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
};
