// A three-chapter manuscript and its cast, small enough to work out its review by hand.
import type { ReviewCharacter, ReviewNode } from "./review-types";

const node = (id: string, title: string, content: string | null): ReviewNode => ({ id, title, content });

export const GOLDEN_NODES: ReviewNode[] = [
  node("n1", "Arrival", "Anna Bell reached the harbour. Her heart skipped a beat when Will waved. Anna waved back. The harbour was quiet."),
  node("n2", "", "Zoë said the harbour smelled of salt. Will laughed. Heart Skipped A Beat, she thought."),
  node("n3", "Blank", "   \n  "),
  node("n4", "Storm", "The old man watched the harbour. The old man waited. The old man slept. Harbour harbour harbour."),
  node("n5", "Empty", null),
];

export const GOLDEN_CHARACTERS: ReviewCharacter[] = [
  { id: "c1", payload: { coreInfo: { fullName: " Anna Bell ", aliases: "Red,\nBelle, anna" } } },
  { id: "c2", payload: { name: "Will Turner" } },
  { id: "c3", payload: { coreInfo: { fullName: "Zoë" } } },
  { id: "c4", payload: null },
  { id: "c5", payload: { name: "Ghost" } },
];
