// Reading a Markdown manuscript as Markdown: the remark parser (with its GitHub extensions for
// tables and footnotes) gives the document's structure, and only its text is kept. Escapes are
// undone, hard-wrapped lines are joined into their paragraphs, and the syntax that carries no text
// (a metadata block at the start, HTML comments, attribute blocks, footnote marks, table borders)
// is left out. pandoc's own table forms, which the parser does not know and would read as rules
// and headings, are read here first.
import type { Nodes, Parents, PhrasingContent, Root, RootContent } from "mdast";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import { unified } from "unified";
import { isMap, isScalar, parseDocument } from "yaml";

/** The scene-break sign a thematic break becomes. */
export const MARKDOWN_SCENE_BREAK = "⁂";

// An attribute block: {#id .class key="value"}, as pandoc writes after images, spans and headings.
const ATTRIBUTE = String.raw`\{\s*(?:[#.][^\s{}]+|[\w-]+=(?:"[^"]*"|[^\s{}"]+))(?:\s+(?:[#.][^\s{}]+|[\w-]+=(?:"[^"]*"|[^\s{}"]+)))*\s*\}`;
const LEADING_ATTRIBUTE = new RegExp(`^${ATTRIBUTE}`);
const TRAILING_ATTRIBUTE = new RegExp(`\\s*${ATTRIBUTE}\\s*$`);
const BRACKETED_SPAN = new RegExp(String.raw`\[([^\[\]]*)\]${ATTRIBUTE}`, "g");

// pandoc's simple and multiline tables: a line of dash groups under the header, and for multiline
// tables a full line of dashes above and below; grid tables are drawn with "+" corners.
const COLUMN_LINE = /^ {0,3}-{2,}(?: +-{2,})+ *$/;
const FULL_LINE = /^ {0,3}-{3,} *$/;
const GRID_LINE = /^ *\+(?:[-=:]+\+)+ *$/;
const GRID_ROW = /^ *\|.*\| *$/;

/** The columns of a dash-group line, as [start, end) character ranges. */
function columnsOf(line: string): Array<[number, number]> {
  return Array.from(line.matchAll(/-+/g), (m) => [m.index, m.index + m[0].length] as [number, number]);
}

/** A table row cut at the columns (the last column runs to the line's end), cells joined by a tab. */
function rowText(line: string, columns: Array<[number, number]>): string {
  const cells = columns.map(([start], i) => line.slice(i === 0 ? 0 : start, i + 1 < columns.length ? columns[i + 1][0] : undefined).trim());
  return cells.filter((c) => c !== "").join("\t");
}

/** A character the text does not hold, to stand for a table while the rest is parsed. */
function placeholderMark(text: string): string {
  for (let code = 0xe000; code <= 0xf8ff; code++) {
    const mark = String.fromCharCode(code);
    if (!text.includes(mark)) return mark;
  }
  return "\ufdd0\ufdd1\ufdd2";
}

/**
 * The text with each pandoc table replaced by a paragraph of its own, "{mark}{n}{mark}", and the
 * tables as rows of text: the parser reads the rest as one document, footnotes across tables too.
 */
function liftTables(text: string): { markdown: string; tables: string[][]; mark: string } {
  const mark = placeholderMark(text);
  const lines = text.split(/\r\n|\r|\n/);
  const out: string[] = [];
  const tables: string[][] = [];
  let from = 0;
  const blank = (i: number) => i < 0 || i >= lines.length || lines[i].trim() === "";
  const lift = (start: number, end: number, rows: string[]) => {
    out.push(...lines.slice(from, start), "", `${mark}${tables.length}${mark}`, "");
    tables.push(rows);
    from = end;
  };
  for (let i = 0; i < lines.length; i++) {
    if (GRID_LINE.test(lines[i]) && blank(i - 1)) {
      let end = i + 1;
      while (end < lines.length && (GRID_LINE.test(lines[end]) || GRID_ROW.test(lines[end]))) end++;
      if (end - i < 3) continue;
      const rows = lines
        .slice(i, end)
        .filter((l) => GRID_ROW.test(l))
        .map((l) => l.trim().slice(1, -1).split("|").map((c) => c.trim()).filter((c) => c !== "").join("\t"))
        .filter((r) => r !== "");
      lift(i, end, rows);
      i = end - 1;
      continue;
    }
    if (!COLUMN_LINE.test(lines[i])) continue;
    let start = i;
    while (!blank(start - 1) && !FULL_LINE.test(lines[start - 1]) && i - start < 10) start--;
    const multiline = start > 0 && FULL_LINE.test(lines[start - 1]) && blank(start - 2);
    if (!multiline && !blank(start - 1)) continue;
    // A lone line of dash groups between blank lines is a scene break, not a table without a header.
    if (!multiline && start === i) continue;
    if (multiline) start--;
    let end = i + 1;
    if (multiline) {
      while (end < lines.length && !FULL_LINE.test(lines[end])) end++;
      if (end === lines.length) continue;
      end++;
    } else {
      while (!blank(end)) end++;
    }
    const columns = columnsOf(lines[i]);
    const rows = lines
      .slice(start, end)
      .filter((l) => l.trim() !== "" && !FULL_LINE.test(l) && !COLUMN_LINE.test(l))
      .map((l) => rowText(l, columns));
    lift(start, end, rows);
    i = end - 1;
  }
  out.push(...lines.slice(from));
  return { markdown: out.join("\n"), tables, mark };
}

/**
 * Whether the lines between the opening and closing rules are metadata as pandoc reads it: YAML that
 * parses, without an error, to a mapping or to nothing at all (blank, comment or null lines). Lines
 * that look like keys but are no YAML, "Anna: Where were you? I said: come home.", and a sentence,
 * a heading or a list, which YAML reads as a string or a sequence, are the book's. A repeated key
 * is allowed, as pandoc allows it. The document is never turned into values, so no alias is expanded.
 */
function readsAsMetadata(lines: readonly string[]): boolean {
  const doc = parseDocument(lines.join("\n"), { uniqueKeys: false });
  if (doc.errors.length > 0) return false;
  const { contents } = doc;
  return contents === null || isMap(contents) || (isScalar(contents) && contents.value === null);
}

/**
 * The text without the metadata block pandoc reads at its very start (after a byte-order mark): a
 * "---" line not followed by a blank line, up to the next line that is "---" or "...", holding
 * metadata. A "---" line followed by a blank line, or with no closing line, is a rule as before.
 * When the lines before the closing line are not metadata, the opening rule is a scene break and
 * the lines are the book's; a closing "---" is set apart from them so that it is a scene break too,
 * not the underline of a heading.
 */
function withoutMetadata(markdown: string): string {
  const text = markdown.startsWith("\ufeff") ? markdown.slice(1) : markdown;
  if (!/^---[ \t]*[\r\n]/.test(text)) return markdown;
  const lines = text.split(/\r\n|\r|\n/);
  if (/^[ \t]*$/.test(lines[1])) return markdown;
  const close = lines.findIndex((line, i) => i > 0 && /^(?:---|\.\.\.)[ \t]*$/.test(line));
  if (close < 0) return markdown;
  if (readsAsMetadata(lines.slice(1, close))) return lines.slice(close + 1).join("\n");
  if (lines[close].startsWith("---")) lines.splice(close, 0, "");
  return lines.join("\n");
}

/** The text of raw HTML: comments left out whole (a ">" inside one ends no tag), then the tags. */
function htmlText(html: string): string {
  let text = "";
  let from = 0;
  for (;;) {
    const open = html.indexOf("<!--", from);
    const close = open < 0 ? -1 : html.indexOf("-->", open + 4);
    if (close < 0) break;
    text += html.slice(from, open);
    from = close + 3;
  }
  return (text + html.slice(from)).replace(/<[^>]*>/g, "");
}

// pandoc writes raw HTML, comments included, as code marked for HTML: `<!-- note -->`{=html} in a
// paragraph, a fence opening "```{=html}" on its own.
const RAW_HTML = /^\{=html\}/;
const RAW_HTML_BLOCK = "{=html}";

const parser = unified().use(remarkParse).use(remarkGfm);

/** The blocks from the first that is not a scene break: a rule opening the file separates nothing. */
function withoutLeadingBreaks(blocks: readonly string[]): readonly string[] {
  const first = blocks.findIndex((block) => block !== MARKDOWN_SCENE_BREAK);
  return first < 0 ? [] : blocks.slice(first);
}

function isParent(node: Nodes): node is Parents {
  return "children" in node;
}

/** Markdown reduced to its text; heading texts are added to `headings`. */
export function stripMarkdown(markdown: string, headings: string[]): string {
  const lifted = liftTables(withoutMetadata(markdown));
  const root = parser.parse(lifted.markdown) as Root;
  const tableAt = new RegExp(`^${lifted.mark}(\\d+)${lifted.mark}$`);

  // Footnotes may be defined anywhere (pandoc puts them at the end): each one's text is placed
  // after the block that cites it, so a note stays with the chapter that cites it.
  const notes = new Map<string, RootContent[]>();
  const collect = (node: Nodes) => {
    if (node.type === "footnoteDefinition") notes.set(node.identifier, node.children);
    else if (isParent(node)) node.children.forEach(collect);
  };
  collect(root);

  const inline = (nodes: readonly PhrasingContent[], cited: string[]): string => {
    let text = "";
    let afterSyntax = false;
    let afterRawHtml = false;
    for (const [i, node] of nodes.entries()) {
      let piece = "";
      let rawHtml = false;
      switch (node.type) {
        case "text":
          // A line feed inside a paragraph is a wrapped line, not a line break.
          piece = node.value.replace(/[ \t]*\n[ \t]*/g, " ");
          if (afterSyntax) piece = piece.replace(LEADING_ATTRIBUTE, "");
          if (afterRawHtml) piece = piece.replace(RAW_HTML, "");
          break;
        case "inlineCode": {
          const next = nodes[i + 1];
          rawHtml = next?.type === "text" && RAW_HTML.test(next.value);
          piece = rawHtml ? htmlText(node.value) : node.value;
          break;
        }
        case "break":
          piece = "\n";
          break;
        case "html":
          piece = htmlText(node.value);
          break;
        case "footnoteReference":
          cited.push(node.identifier);
          break;
        case "image":
        case "imageReference":
          break;
        default:
          if ("children" in node) piece = inline(node.children as PhrasingContent[], cited);
      }
      text += piece;
      afterRawHtml = rawHtml;
      afterSyntax = node.type === "image" || node.type === "imageReference" || node.type === "link" || node.type === "inlineCode";
    }
    return text.replace(BRACKETED_SPAN, "$1");
  };

  const placed = new Set<string>();
  const blocks = (nodes: readonly RootContent[], out: string[]) => {
    for (const node of nodes) {
      const cited: string[] = [];
      switch (node.type) {
        case "heading": {
          // An empty heading, a line of "#" alone, is a scene break as it is in a text file.
          if (node.children.length === 0) {
            out.push(MARKDOWN_SCENE_BREAK);
            break;
          }
          const text = inline(node.children, cited).replace(TRAILING_ATTRIBUTE, "").trim();
          if (text !== "") headings.push(text);
          out.push(text);
          break;
        }
        case "paragraph": {
          const text = inline(node.children, cited).trim();
          const table = tableAt.exec(text);
          out.push(table ? lifted.tables[Number(table[1])].join("\n") : text);
          break;
        }
        case "thematicBreak":
          out.push(MARKDOWN_SCENE_BREAK);
          break;
        case "code":
          out.push(node.lang === RAW_HTML_BLOCK ? htmlText(node.value).trim() : node.value);
          break;
        case "html":
          out.push(htmlText(node.value).trim());
          break;
        case "list":
          out.push(
            node.children
              .map((item) => {
                const inner: string[] = [];
                blocks(item.children, inner);
                return `• ${inner.filter((t) => t !== "").join("\n")}`;
              })
              .join("\n"),
          );
          break;
        case "table":
          out.push(node.children.map((row) => row.children.map((cell) => inline(cell.children, cited).trim()).join("\t")).join("\n"));
          break;
        case "footnoteDefinition":
        case "definition":
        case "yaml":
          break;
        default:
          if ("children" in node) blocks(node.children as RootContent[], out);
      }
      for (const id of cited) {
        const note = notes.get(id);
        if (note === undefined || placed.has(id)) continue;
        placed.add(id);
        blocks(note, out);
      }
    }
  };

  const out: string[] = [];
  blocks(root.children, out);
  return withoutLeadingBreaks(out.filter((block) => block.trim() !== "")).join("\n\n");
}
