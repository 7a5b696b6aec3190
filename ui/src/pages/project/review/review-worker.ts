// The review's worker: builds the report of the nodes and characters it is sent, away from the
// page's thread, and answers with the report or the failure's text.
import { buildReviewReport } from "./review-report";
import type { ReviewCharacter, ReviewNode, ReviewReport } from "./review-types";

export interface ReviewJob {
  nodes: ReviewNode[];
  characters: ReviewCharacter[];
}

export type ReviewAnswer = { ok: true; report: ReviewReport } | { ok: false; error: string };

self.onmessage = (event: MessageEvent<ReviewJob>) => {
  let answer: ReviewAnswer;
  try {
    answer = { ok: true, report: buildReviewReport(event.data.nodes, event.data.characters) };
  } catch (error) {
    answer = { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
  self.postMessage(answer);
};
