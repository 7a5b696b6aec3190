// The small line-based markup the legal documents are written in: "# ", "## " and "### " headings,
// "- " list items, paragraphs of the lines up to a blank one, "**bold**" and "[label](target)" runs.
// Rule lines ("---") separate sections in the text and are not drawn. Links show their label only:
// the documents never send the writer anywhere.
import type { ReactNode } from "react";

const HEADING_CLASS = {
  1: "mt-8 mb-4 text-2xl font-bold",
  2: "mt-8 mb-3 text-xl font-bold",
  3: "mt-6 mb-2 text-lg font-semibold",
} as const;

/** A paragraph in capitals this long or shorter is not emphasised (a short heading-like line). */
export const EMPHASIS_MIN_LENGTH = 21;

/** Whether a joined paragraph is shown emphasised: all capitals and longer than 20 characters. */
export function isEmphasised(joined: string): boolean {
  return joined === joined.toUpperCase() && joined.length >= EMPHASIS_MIN_LENGTH;
}

// Neither span reaches across the end of a source line: a carriage return ends the search.
const BOLD = /\*\*([^\r]+?)\*\*/;
const LINK = /\[([^\r]+?)\]\(([^\r]+?)\)/;

/**
 * The runs of one paragraph or list item: plain text, bold spans and link labels. A text that is one
 * plain run comes back as that string.
 */
export function renderInlineMarkup(text: string): string | ReactNode[] {
  const runs: ReactNode[] = [];
  let rest = text;
  let key = 0;
  for (;;) {
    const bold = BOLD.exec(rest);
    const link = LINK.exec(rest);
    if (!bold && !link) break;
    // The earlier span wins; the bold one when both begin at the same place.
    const takeBold = bold !== null && (link === null || bold.index <= link.index);
    const found = (takeBold ? bold : link) as RegExpExecArray;
    if (found.index > 0) runs.push(rest.slice(0, found.index));
    runs.push(
      takeBold ? (
        <strong key={key++} className="font-semibold text-foreground">
          {found[1]}
        </strong>
      ) : (
        <span key={key++} className="text-foreground underline" data-link-label="">
          {found[1]}
        </span>
      ),
    );
    rest = rest.slice(found.index + found[0].length);
  }
  if (rest !== "" || runs.length === 0) runs.push(rest);
  return runs.length === 1 && typeof runs[0] === "string" ? runs[0] : runs;
}

const isRule = (line: string) => line.trim() === "---";
const isBlank = (line: string) => line.trim() === "";
const isItem = (line: string) => line.startsWith("- ");
const headingLevel = (line: string): 1 | 2 | 3 | null =>
  line.startsWith("# ") ? 1 : line.startsWith("## ") ? 2 : line.startsWith("### ") ? 3 : null;

/** A line that ends the paragraph before it (the paragraph's own first line is never tested). */
const endsParagraph = (line: string) => isBlank(line) || line.startsWith("#") || isItem(line) || isRule(line);

/**
 * The blocks of a document text: headings, paragraphs and bullet lists, in order. Lines keep their
 * carriage return, which counts as white space where a line is trimmed.
 */
export function renderLegalText(text: string): ReactNode[] {
  const lines = text.split("\n");
  const blocks: ReactNode[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const key = blocks.length;
    const level = headingLevel(line);
    if (isRule(line) || isBlank(line)) {
      i += 1;
    } else if (level !== null) {
      const Tag = `h${level}` as const;
      blocks.push(
        <Tag key={key} className={HEADING_CLASS[level]}>
          {line.slice(level + 1)}
        </Tag>,
      );
      i += 1;
    } else if (isItem(line)) {
      const items: string[] = [];
      while (i < lines.length && isItem(lines[i])) items.push(lines[i++].slice(2));
      blocks.push(
        <ul key={key} className="mb-3 list-inside list-disc space-y-1 text-sm text-muted-foreground">
          {items.map((item, n) => (
            <li key={n}>{renderInlineMarkup(item)}</li>
          ))}
        </ul>,
      );
    } else {
      // The first line always belongs to the paragraph, so a line such as "#tag" or "####", which
      // is no heading, still moves the walk on.
      const parts = [line];
      i += 1;
      while (i < lines.length && !endsParagraph(lines[i])) parts.push(lines[i++]);
      const joined = parts.join(" ");
      blocks.push(
        <p
          key={key}
          className={
            isEmphasised(joined) ? "mb-3 text-sm font-semibold text-foreground" : "mb-3 text-sm text-muted-foreground"
          }
        >
          {renderInlineMarkup(joined)}
        </p>,
      );
    }
  }
  return blocks;
}
