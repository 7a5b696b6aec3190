// Cutting a manuscript into chapters and scenes, and planning them as binder nodes. Pure and
// deterministic: chapter headings of many styles are recognised, and look-alikes (tables of
// contents, numbered lists, page numbers, echoed titles) are thrown out.

export type ChapterKind = "chapter" | "part" | "section" | "opening";

export interface ChapterPiece {
  title: string;
  content: string;
  kind: ChapterKind;
}

export type PlannedNodeType = "PART" | "CHAPTER" | "SCENE";

export interface PlannedChapterNode {
  key: string;
  parentKey: string | null;
  nodeType: PlannedNodeType;
  title: string;
  content?: string;
  sortOrder: number;
}

type Strength = "strong" | "numbered" | "titled";

interface Candidate {
  line: number;
  marker: string;
  kind: Exclude<ChapterKind, "opening">;
  strength: Strength;
  number?: number;
  lone: boolean;
  words: number;
}

interface Line {
  text: string;
  start: number;
  end: number;
}

const UNITS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"];
const SMALL = [
  "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
  "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
];
const TENS: Record<string, number> = {
  twenty: 20, thirty: 30, forty: 40, fifty: 50, sixty: 60, seventy: 70, eighty: 80, ninety: 90,
};

const NUMBER_WORD =
  `(?:one hundred|hundred|(?:${Object.keys(TENS).join("|")})(?:[-\\s](?:${UNITS.join("|")}))?|` +
  `${SMALL.slice(1).reverse().join("|")})`;
const ROMAN = "(?=[IVXLC])C{0,3}(?:XC|XL|L?X{0,3})(?:IX|IV|V?I{0,3})";
const SEP = "\\s*[:.\\-–—)]\\s*";

const PART_LINE = new RegExp(`^(?:part|book)\\s+(?:\\d{1,3}|${ROMAN}|${NUMBER_WORD})\\b(?:$|${SEP}.*$|\\s.*$)`, "i");
const SECTION_LINE =
  /^(?:prologue|epilogue|introduction|preface|foreword|afterword|interlude|author[’']?s note|acknowledge?ments)(?:$|\s*[:.\-–—]\s*.*$)/i;
const CHAPTER_LINE = /^(?:chapter|ch\.)\s*(?:\d{1,3}|[ivxlc]+|[a-z]+(?:-[a-z]+)?)\b.*$/i;
const CHAPTER_WORD = /^(?:chapter|ch\.)/i;

const LEADING_DIGITS = /^(\d{1,3})\b/;
const LEADING_ROMAN = new RegExp(`^(${ROMAN})\\b`, "i");
const LEADING_NUMBER_WORD = new RegExp(`^(${NUMBER_WORD})\\b`, "i");

const NUMBERED_DIGITS = new RegExp(`^(\\d{1,3})(?:\\.?$|${SEP}(.*)$)`);
const NUMBERED_ROMAN = new RegExp(`^(${ROMAN})(?:(\\.?)$|${SEP}(.*)$)`);
const NUMBERED_WORD = new RegExp(`^(${NUMBER_WORD})(?:\\.?$|${SEP}(.*)$)`, "i");

const WHOLE_DIGITS = /^\d{1,3}$/;
const WHOLE_ROMAN = new RegExp(`^${ROMAN}$`);
const WHOLE_NUMBER_WORD = new RegExp(`^${NUMBER_WORD}$`, "i");

const HEADING_HASHES = /^#{1,6}\s*/;

export function tokenCount(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}

function normalizeMarker(marker: string): string {
  return marker.toLowerCase().replace(/[*_#`]/g, "").replace(/\s+/g, " ").trim();
}

export function romanValue(numeral: string): number {
  const values: Record<string, number> = { I: 1, V: 5, X: 10, L: 50, C: 100 };
  const upper = numeral.toUpperCase();
  let total = 0;
  for (let i = 0; i < upper.length; i++) {
    const value = values[upper[i]] ?? 0;
    const next = i + 1 < upper.length ? (values[upper[i + 1]] ?? 0) : 0;
    total += next > value ? -value : value;
  }
  return total;
}

export function numberWordValue(word: string): number {
  const text = word.toLowerCase().replace(/\s+/g, " ").trim();
  if (text === "hundred" || text === "one hundred") return 100;
  const [head, unit] = text.split(/[- ](.*)/s);
  if (head in TENS) return TENS[head] + (unit ? Math.max(0, SMALL.indexOf(unit)) : 0);
  return SMALL.indexOf(head);
}

function acceptableRest(rest: string | undefined): boolean {
  if (rest === undefined || rest === "") return true;
  const trimmed = rest.trim();
  if (rest.length > 80 || tokenCount(rest) > 12) return false;
  if (/[.,;:"“”’']$/.test(trimmed)) return false;
  return /^[A-Z"'“‘(]/.test(trimmed);
}

/** A marker read as a numbered heading ("12", "IV. The Storm", "Three: Home"), or null. */
export function readNumberedHeading(marker: string): { number: number; lone: boolean } | null {
  const digits = NUMBERED_DIGITS.exec(marker);
  if (digits && acceptableRest(digits[2])) return { number: Number(digits[1]), lone: !digits[2] };
  const roman = NUMBERED_ROMAN.exec(marker);
  if (roman) {
    // The pronoun on a line of its own.
    if (roman[1] === "I" && roman[2] === "" && roman[3] === undefined) return null;
    if (acceptableRest(roman[3])) return { number: romanValue(roman[1]), lone: false };
  }
  const word = NUMBERED_WORD.exec(marker);
  if (word && /^[A-Z]/.test(marker) && acceptableRest(word[2])) {
    return { number: numberWordValue(word[1]), lone: false };
  }
  return null;
}

/** The title a heading line gives its chapter: "12" becomes "Chapter 12", "twenty-one" "Chapter Twenty-one". */
export function chapterTitleFromMarker(marker: string): string {
  const bare = marker
    .replace(HEADING_HASHES, "")
    .replace(/\s*[:.\-–—]\s*$/, "")
    .trim();
  let title = bare;
  if (WHOLE_DIGITS.test(bare) || (bare !== "" && WHOLE_ROMAN.test(bare))) {
    title = `Chapter ${bare}`;
  } else if (WHOLE_NUMBER_WORD.test(bare)) {
    const lower = bare.toLowerCase();
    title = `Chapter ${lower.charAt(0).toUpperCase()}${lower.slice(1)}`;
  }
  return title.charAt(0).toUpperCase() + title.slice(1);
}

function chapterNumber(marker: string): number | undefined {
  const rest = marker.replace(CHAPTER_WORD, "").trim();
  const digits = LEADING_DIGITS.exec(rest);
  if (digits) return Number(digits[1]);
  const roman = LEADING_ROMAN.exec(rest);
  if (roman && roman[1] !== "") return romanValue(roman[1]);
  const word = LEADING_NUMBER_WORD.exec(rest);
  if (word) return numberWordValue(word[1]);
  return undefined;
}

function passesPunctuation(marker: string): boolean {
  if (tokenCount(marker) <= 3) return true;
  return !/[.,;!"”]$/.test(marker.trim());
}

const STOP_WORDS = new Set([
  "a", "an", "and", "the", "of", "in", "on", "at", "to", "for", "or", "but", "with", "from", "by", "as", "into",
  "over", "under", "&",
]);

/** Lines that are plain titles ("The Long Night") heading long stretches of text. */
export function findTitledHeadings(lines: readonly string[]): number[] {
  const found: number[] = [];
  let sinceLast = Number.POSITIVE_INFINITY;
  for (let i = 0; i < lines.length; i++) {
    const text = lines[i].trim();
    const words = text === "" ? [] : text.split(/\s+/);
    const candidate =
      text.length >= 2 &&
      text.length <= 60 &&
      words.length <= 8 &&
      /^[A-Z0-9'‘]/.test(text) &&
      !/[.,;:!?"“”’'…)-]$/.test(text) &&
      !/["“”]/.test(text) &&
      words.every((w) => STOP_WORDS.has(w.toLowerCase()) || /^[A-Z0-9'‘(]/.test(w)) &&
      sinceLast >= 800;
    if (candidate) {
      let next = i + 1;
      while (next < lines.length && lines[next].trim() === "") next++;
      if (next < lines.length && tokenCount(lines[next]) >= 12) {
        found.push(i);
        sinceLast = 0;
        continue;
      }
    }
    sinceLast += words.length;
  }
  return found;
}

function splitLines(text: string): Line[] {
  const lines: Line[] = [];
  let start = 0;
  for (const raw of text.split("\n")) {
    lines.push({ text: raw.trim(), start, end: start + raw.length });
    start += raw.length + 1;
  }
  return lines;
}

/** The chapters of a manuscript text; `knownHeadings` are heading texts the file marked as such. */
export function splitIntoChapters(input: string, knownHeadings: readonly string[] = []): ChapterPiece[] {
  const unified = input.replace(/\r\n/g, "\n").replace(/\r/g, "\n");
  const text = unified.replace(/[ \t]+/g, " ");
  const known = new Set(knownHeadings.map(normalizeMarker).filter((h) => h !== ""));
  const lines = splitLines(text);
  const total = tokenCount(text);

  let candidates: Candidate[] = [];
  lines.forEach((line, index) => {
    if (line.text === "" || line.text.length > 100) return;
    const marker = line.text.replace(HEADING_HASHES, "");
    if (known.size > 0 && known.has(normalizeMarker(marker))) {
      const kind = PART_LINE.test(marker) ? "part" : SECTION_LINE.test(marker) ? "section" : "chapter";
      candidates.push({ line: index, marker, kind, strength: "strong", lone: false, words: 0 });
      return;
    }
    if (tokenCount(marker) > 14) return;
    if (PART_LINE.test(marker)) {
      candidates.push({ line: index, marker, kind: "part", strength: "strong", lone: false, words: 0 });
    } else if (SECTION_LINE.test(marker)) {
      candidates.push({ line: index, marker, kind: "section", strength: "strong", lone: false, words: 0 });
    } else if (CHAPTER_LINE.test(marker) && passesPunctuation(marker)) {
      const number = chapterNumber(marker);
      candidates.push({ line: index, marker, kind: "chapter", strength: "strong", number, lone: false, words: 0 });
    } else {
      const numbered = readNumberedHeading(marker);
      if (numbered) {
        candidates.push({
          line: index, marker, kind: "chapter", strength: "numbered", number: numbered.number, lone: numbered.lone,
          words: 0,
        });
      }
    }
  });

  // Bare numbers in large quantity are page or list numbers.
  const lone = candidates.filter((c) => c.lone).length;
  if (lone > 30 && total / lone < 600) candidates = candidates.filter((c) => !c.lone);

  // Numbered headings must run in sequence.
  let expected = 0;
  candidates = candidates.filter((c) => {
    if (c.kind === "part") {
      expected = 0;
      return true;
    }
    if (c.strength !== "numbered") {
      if (c.number) expected = c.number;
      return true;
    }
    if (c.number === expected + 1 || c.number === 1) {
      expected = c.number;
      return true;
    }
    return false;
  });

  // Long books without numbered chapters: plain titles.
  const chapters = candidates.filter((c) => c.kind === "chapter").length;
  if (total > 20000 && chapters < total / 12000) {
    const titled = findTitledHeadings(lines.map((l) => l.text));
    if (titled.length >= 3 && titled.length > chapters) {
      const taken = new Set(candidates.map((c) => c.line));
      for (const index of titled) {
        if (taken.has(index)) continue;
        candidates.push({
          line: index, marker: lines[index].text, kind: "chapter", strength: "titled", lone: false, words: 0,
        });
      }
      candidates.sort((a, b) => a.line - b.line);
    }
  }

  const bodyOf = (list: Candidate[], i: number): string => {
    const from = lines[list[i].line].end;
    const to = i + 1 < list.length ? lines[list[i + 1].line].start : text.length;
    return text.slice(from, Math.max(from, to));
  };
  candidates.forEach((c, i) => {
    c.words = tokenCount(bodyOf(candidates, i));
  });

  const discard = new Set<Candidate>();
  // Tables of contents: three or more short entries in a row.
  for (let i = 0; i < candidates.length; ) {
    let j = i;
    while (j < candidates.length && candidates[j].words < 25) j++;
    if (j - i >= 3) for (let k = i; k < j; k++) discard.add(candidates[k]);
    i = j === i ? i + 1 : j;
  }
  // Echoes: a short heading repeated later by one with a body.
  candidates.forEach((c, i) => {
    if (c.kind === "part" || c.words >= 25) return;
    const key = normalizeMarker(c.marker);
    if (candidates.slice(i + 1).some((later) => later.words >= 25 && normalizeMarker(later.marker) === key)) {
      discard.add(c);
    }
  });
  // Numbered lists: numbered entries in a row with short bodies.
  for (let i = 0; i < candidates.length; ) {
    let j = i;
    while (
      j + 1 < candidates.length &&
      candidates[j].strength === "numbered" &&
      candidates[j].words < 40 &&
      candidates[j + 1].strength === "numbered"
    ) {
      j++;
    }
    if (j > i) for (let k = i; k <= j; k++) discard.add(candidates[k]);
    i = j + 1;
  }

  const kept = candidates.filter((c) => !discard.has(c));
  if (kept.length === 0) return [{ title: "Chapter 1", content: unified.trim(), kind: "chapter" }];

  const pieces: ChapterPiece[] = [];
  const opening = text.slice(0, lines[kept[0].line].start).trim();
  if (opening !== "") pieces.push({ title: "Opening pages", content: opening, kind: "opening" });
  kept.forEach((c, i) => {
    pieces.push({ title: chapterTitleFromMarker(c.marker), content: bodyOf(kept, i).trim(), kind: c.kind });
  });
  return pieces;
}

const SCENE_BREAKS = [
  /\n[ \t]*\*(?:[ \t]*\*){2,}[ \t]*\n/g,
  /\n[ \t]*-{3,}[ \t]*\n/g,
  /\n[ \t]*#+[ \t]*\n/g,
  /\n[ \t]*~{3,}[ \t]*\n/g,
  /\n[ \t]*[⁂§❧*][ \t]*\n/g,
  /\n[ \t]*•(?:[ \t]*•){2,}[ \t]*\n/g,
];

/**
 * A character the text does not hold, to stand for a scene break while the patterns run: any fixed
 * character (a NUL, say) could be in an imported file and would then cut a scene where there is none.
 */
function breakMark(text: string): string {
  for (let code = 0xe000; code <= 0xf8ff; code++) {
    const mark = String.fromCharCode(code);
    if (!text.includes(mark)) return mark;
  }
  // Every private-use character at once: a text no manuscript is; a pair of them will do.
  for (let code = 0xe000; ; code++) {
    const mark = String.fromCharCode(code, code);
    if (!text.includes(mark)) return mark;
  }
}

/** The scenes of a chapter, cut at scene-break lines and at runs of three or more empty lines. */
export function splitIntoScenes(content: string): string[] {
  if (content.trim() === "") return [];
  const mark = breakMark(content);
  let text = `\n${content}\n`;
  for (const pattern of SCENE_BREAKS) text = text.replace(pattern, mark);
  text = text.replace(/\n(?:[ \t]*\n){3,}/g, mark);
  const scenes = text
    .split(mark)
    .map((s) => s.trim())
    .filter((s) => s !== "");
  return scenes.length > 0 ? scenes : [content.trim()];
}

/** The binder nodes to create for the chapters, parents before children, keyed by plan position. */
export function planChapterNodes(pieces: readonly ChapterPiece[]): PlannedChapterNode[] {
  const nodes: PlannedChapterNode[] = [];
  const counts = new Map<string | null, number>();
  const add = (parentKey: string | null, nodeType: PlannedNodeType, title: string, content?: string) => {
    const sortOrder = counts.get(parentKey) ?? 0;
    counts.set(parentKey, sortOrder + 1);
    const node: PlannedChapterNode = { key: `n${nodes.length}`, parentKey, nodeType, title, sortOrder };
    if (content !== undefined) node.content = content;
    nodes.push(node);
    return node.key;
  };
  const addChapter = (parentKey: string | null, title: string, content: string) => {
    const scenes = splitIntoScenes(content);
    if (scenes.length >= 2) {
      const chapter = add(parentKey, "CHAPTER", title, "");
      scenes.forEach((scene, i) => add(chapter, "SCENE", `Scene ${i + 1}`, scene));
    } else {
      add(parentKey, "CHAPTER", title, scenes[0] ?? "");
    }
  };
  let part: string | null = null;
  for (const piece of pieces) {
    if (piece.kind === "part") {
      part = add(null, "PART", piece.title);
      if (piece.content.trim() !== "") addChapter(part, piece.title, piece.content);
    } else if (piece.kind === "chapter") {
      addChapter(part, piece.title, piece.content);
    } else {
      part = null;
      addChapter(null, piece.title, piece.content);
    }
  }
  return nodes;
}
