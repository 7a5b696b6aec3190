// The consistency scan of the tab: chapter by chapter the model lists the named entities, the fixed
// comparison turns them into findings, and the stored dismissals hide what the writer dismissed.
// Findings live only while the tab shows the book they were found in.
import { useCallback, useEffect, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { parseModelJson, runChat } from "../../../ai";
import { callCommand } from "../../../core/commands";
import { errorText } from "../../../lib/error-text";
import { readCharacterRows, readRelationshipRows, readWorldItemRows } from "./bible-rows";
import { attachToChapter, bibleLookups, detectContradictions, type Finding } from "./contradictions";
import { chaptersToScan, EXTRACTION_OPTIONS, extractionMessages, readEntities, type ExtractedEntity } from "./entity-extraction";
import {
  CHAPTER_NOT_FOUND,
  extractingStatus,
  LOADING_STATUS,
  NOTHING_TO_SCAN,
  SCAN_FAILED_NOTICE,
  SCAN_FAILED_STATUS,
  withoutDismissed,
  type ScanTally,
} from "./scan-status";
import type { CurrentProject } from "./use-current-project";

export const DISMISS_FAILED = "Couldn't save dismissal — it'll come back on the next scan";

/** Where the scan stands; `done` keeps the counts its status is written from. */
export type ScanPhase =
  | { kind: "idle" }
  | { kind: "scanning"; status: string }
  | { kind: "notice"; status: string }
  | { kind: "failed"; status: string }
  | { kind: "done"; tally: Omit<ScanTally, "visible">; scannedAt: string };

const IDLE: ScanPhase = { kind: "idle" };

function readAnswer(answer: string): ExtractedEntity[] | null {
  try {
    return readEntities(parseModelJson(answer, "object"));
  } catch {
    return null;
  }
}

export function useConsistencyScan(projectId: string, current: CurrentProject) {
  const [phase, setPhase] = useState<ScanPhase>(IDLE);
  const [findings, setFindings] = useState<Finding[]>([]);

  useEffect(() => {
    setPhase(IDLE);
    setFindings([]);
  }, [projectId]);

  /** Scans every chapter with text, or only the node named. */
  const runScan = useCallback(
    async (nodeId?: string) => {
      const forProject = projectId;
      const live = () => current.is(forProject);
      setPhase({ kind: "scanning", status: LOADING_STATUS });
      setFindings([]);
      try {
        const withText = chaptersToScan(await callCommand("list_chapters", { projectId: forProject }));
        if (!live()) return;
        const chapters = nodeId === undefined ? withText : withText.filter((node) => node.id === nodeId);
        if (chapters.length === 0) {
          setPhase({ kind: "notice", status: nodeId === undefined ? NOTHING_TO_SCAN : CHAPTER_NOT_FOUND });
          return;
        }
        const empty: unknown[] = [];
        const [characters, items, relationships, dismissals] = await Promise.all([
          callCommand("list_characters", { projectId: forProject }).catch(() => empty),
          callCommand("list_worldbuilding_items", { projectId: forProject }).catch(() => empty),
          callCommand("list_relationships", { projectId: forProject }).catch(() => empty),
          callCommand("get_consistency_dismissals", { projectId: forProject }).catch((): string[] => []),
        ]);
        const lookups = bibleLookups(readCharacterRows(characters), readWorldItemRows(items), readRelationshipRows(relationships));
        const found: Finding[] = [];
        const tally = { chapters: chapters.length, total: 0, failedCalls: 0, lastError: null as string | null, unreadable: 0 };
        for (const [index, chapter] of chapters.entries()) {
          if (!live()) return;
          setPhase({ kind: "scanning", status: extractingStatus(index + 1, chapters.length, chapter.title) });
          let answer: string;
          try {
            answer = await runChat(extractionMessages(chapter.content), EXTRACTION_OPTIONS);
          } catch (error) {
            reportFailure(error, { failure: `Failed to extract entities for "${chapter.title}"`, quiet: true });
            tally.failedCalls += 1;
            tally.lastError = errorText(error);
            continue;
          }
          const entities = readAnswer(answer);
          if (entities === null) {
            tally.unreadable += 1;
            continue;
          }
          found.push(...detectContradictions(entities, lookups).map((finding) => attachToChapter(finding, chapter)));
        }
        if (!live()) return;
        tally.total = found.length;
        setFindings(withoutDismissed(found, new Set(dismissals)));
        setPhase({ kind: "done", tally, scannedAt: new Date().toLocaleTimeString() });
      } catch (error) {
        if (!live()) return;
        reportFailure(error, { failure: "Scan failed", notice: SCAN_FAILED_NOTICE });
        setPhase({ kind: "failed", status: SCAN_FAILED_STATUS });
      }
    },
    [projectId, current],
  );

  /** Hides the finding in every chapter now and on every later scan. */
  const dismiss = useCallback(
    async (finding: Finding) => {
      const forProject = projectId;
      setFindings((list) => list.filter((f) => f.dismissalKey !== finding.dismissalKey));
      const args = { projectId: forProject, add: [finding.dismissalKey], remove: [] };
      const stored = await callOrReport("update_consistency_dismissals", args, { failure: "Failed to persist dismissal", notice: DISMISS_FAILED });
      // The finding comes back where the dismissal could not be kept.
      if (!stored.ok && current.is(forProject)) setFindings((list) => [...list, finding]);
    },
    [projectId, current],
  );

  /** Takes a fixed finding off the panel; it no longer counts among the scan's findings. */
  const resolve = useCallback(
    (findingId: string) => {
      if (!findings.some((f) => f.id === findingId)) return;
      setFindings((list) => list.filter((f) => f.id !== findingId));
      setPhase((old) => (old.kind === "done" ? { ...old, tally: { ...old.tally, total: Math.max(0, old.tally.total - 1) } } : old));
    },
    [findings],
  );

  const clear = useCallback(() => {
    setFindings([]);
    setPhase(IDLE);
  }, []);

  return { phase, findings, scanning: phase.kind === "scanning", runScan, dismiss, resolve, clear };
}
