// The AI fix of an attribute contradiction: the model rewrites the passage around the name, the
// writer reviews it, and only an accepted rewrite changes the chapter, after a snapshot of the
// chapter as it stood.
import { useCallback, useEffect, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { runChat } from "../../../ai";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Finding } from "./contradictions";
import {
  applyFixToText,
  cleanFixAnswer,
  FIX_OPTIONS,
  fixMessages,
  locatePassage,
  PASSAGE_NOT_FOUND,
  passageAround,
  type FixProposal,
} from "./passage-fix";
import type { CurrentProject } from "./use-current-project";

export const SNAPSHOT_LABEL = "before consistency fix";
export const NO_CONTENT = "Chapter has no content";
export const IDENTICAL_FIX = "AI returned identical text — try again or fix manually.";

/** The proposal under review in the dialog. */
export interface FixReview {
  finding: Finding;
  chapterTitle: string;
  proposal: FixProposal;
}

export function useConsistencyFix(projectId: string, current: CurrentProject, onApplied: (findingId: string) => void) {
  const [fixingId, setFixingId] = useState<string | null>(null);
  const [review, setReview] = useState<FixReview | null>(null);
  const [applying, setApplying] = useState(false);

  useEffect(() => {
    setFixingId(null);
    setReview(null);
    setApplying(false);
  }, [projectId]);

  const proposeFix = useCallback(
    async (finding: Finding) => {
      const chapterId = finding.chapterId;
      if (!chapterId || finding.type !== "attribute_mismatch") return;
      const forProject = projectId;
      setFixingId(finding.id);
      try {
        const chapter = await callCommand("get_chapter", { id: chapterId });
        const content = chapter.content ?? "";
        if (content.trim() === "") {
          notify.error(NO_CONTENT);
          return;
        }
        const found = locatePassage(content, finding.entity);
        const { passage, span } = found ? passageAround(content, found) : { passage: finding.entity, span: null };
        const revised = cleanFixAnswer(await runChat(fixMessages(finding, passage), FIX_OPTIONS));
        if (!current.is(forProject)) return;
        if (revised === passage) notify.warning(IDENTICAL_FIX);
        setReview({
          finding,
          chapterTitle: chapter.title || finding.chapterTitle || "",
          proposal: { original: passage, revised, sourceContent: content, span },
        });
      } catch (error) {
        reportFailure(error, { failure: "Failed to generate fix" });
      } finally {
        if (current.is(forProject)) setFixingId(null);
      }
    },
    [projectId, current],
  );

  const applyFix = useCallback(async () => {
    if (!review) return;
    const { finding, proposal } = review;
    const chapterId = finding.chapterId;
    if (!chapterId || proposal.original === "" || proposal.revised === "") return;
    const forProject = projectId;
    setApplying(true);
    try {
      // The stored text, not the one seen at scan time: the writer may have edited it since.
      const chapter = await callCommand("get_chapter", { id: chapterId });
      const content = chapter.content ?? "";
      if (content.trim() === "") {
        notify.error(NO_CONTENT);
        return;
      }
      const fixed = applyFixToText(content, proposal);
      if (!fixed.ok) {
        notify.error(PASSAGE_NOT_FOUND);
        return;
      }
      const snapshot = await callOrReport(
        "create_chapter_snapshot",
        { input: { chapterId, content, label: SNAPSHOT_LABEL } },
        {
          failure: "Failed to save snapshot before fix",
          notice: "Failed to apply fix",
          options: { description: "The chapter could not be snapshotted first, so nothing was changed." },
        },
      );
      if (!snapshot.ok) return;
      await callCommand("update_chapter", { id: chapterId, input: { content: fixed.content } });
      const title = chapter.title || finding.chapterTitle || "chapter";
      notify.success(`Fixed contradiction in "${title}"`);
      if (!current.is(forProject)) return;
      onApplied(finding.id);
      setReview(null);
    } catch (error) {
      reportFailure(error, { failure: "Failed to apply fix" });
    } finally {
      if (current.is(forProject)) setApplying(false);
    }
  }, [review, projectId, current, onApplied]);

  /** Closes the dialog without writing; ignored while a fix is being written. */
  const cancel = useCallback(() => {
    if (!applying) setReview(null);
  }, [applying]);

  return { fixingId, review, applying, proposeFix, applyFix, cancel };
}
