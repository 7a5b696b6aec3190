// The word count every screen shows. CJK letters count one word each; after those letters and CJK or
// full-width punctuation become spaces, every run of non-white-space characters counts one word.
// The core counts snapshots by the same rule (tests/fixtures/word-count.json keeps both in step).

const CJK_LETTERS = /[\u3040-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF\uFF66-\uFF9F]/g;
const CJK_PUNCTUATION = /[\u3000-\u303F\uFE10-\uFE19\uFE30-\uFE4F\uFF01-\uFF0F\uFF1A-\uFF20\uFF3B-\uFF40\uFF5B-\uFF65]/g;

// Any character of the two sets above; without one, the count is just the runs of non-white-space.
const ANY_CJK = /[\u3000-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uF900-\uFAFF\uFE10-\uFE19\uFE30-\uFE4F\uFF01-\uFF0F\uFF1A-\uFF20\uFF3B-\uFF40\uFF5B-\uFF9F]/;

/** The white space of `\s` and `trim()`, by character code. */
function isWhiteSpace(code: number): boolean {
  return (
    code === 32 ||
    (code >= 9 && code <= 13) ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** The word count of a text; an absent or blank text counts 0. */
export function countWords(text: string | null | undefined): number {
  if (!text) return 0;
  // The common case in one pass, without the copies of the general rule below (a book's texts are
  // counted when the Draft tab opens, and the open chapter as the writer types).
  if (!ANY_CJK.test(text)) {
    let runs = 0;
    let inRun = false;
    for (let i = 0; i < text.length; i += 1) {
      const space = isWhiteSpace(text.charCodeAt(i));
      if (!space && !inRun) runs += 1;
      inRun = !space;
    }
    return runs;
  }
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  const letters = trimmed.match(CJK_LETTERS)?.length ?? 0;
  const rest = trimmed.replace(CJK_LETTERS, " ").replace(CJK_PUNCTUATION, " ").trim();
  const runs = rest === "" ? 0 : rest.split(/\s+/).filter((piece) => piece !== "").length;
  return letters + runs;
}

const totals = new WeakMap<readonly { content?: string | null }[], number>();
const nodeCounts = new WeakMap<{ content?: string | null }, number>();

/**
 * The sum of `countWords` over the content of every node of a list, remembered per list object and
 * per node object: lists and nodes are never changed in place, so a remembered count stays right.
 */
export function totalWordCount(nodes: readonly { content?: string | null }[]): number {
  const known = totals.get(nodes);
  if (known !== undefined) return known;
  // A new list after a save shares every unchanged node object with the old one: only the saved
  // node is counted again.
  const total = nodes.reduce((sum, node) => {
    let count = nodeCounts.get(node);
    if (count === undefined) {
      count = countWords(node.content);
      nodeCounts.set(node, count);
    }
    return sum + count;
  }, 0);
  totals.set(nodes, total);
  return total;
}
