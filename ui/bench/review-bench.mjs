// Benchmark of the manuscript review (not a test): builds the deterministic report of a generated
// 150,000-word, 60-chapter manuscript with 40 characters and prints how long it took. The report
// module is bundled with esbuild into a temporary file and run in Node.
//
//   cd ui && node bench/review-bench.mjs
import { build } from "esbuild";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const CHAPTERS = 60;
const WORDS = 150000;
const CHARACTERS = 40;
const RUNS = Number(process.env.REVIEW_BENCH_RUNS ?? 5);

const here = new URL(".", import.meta.url).pathname;
const dir = mkdtempSync(join(tmpdir(), "review-bench-"));
const bundle = join(dir, "review-report.mjs");
await build({
  entryPoints: [join(here, "../src/pages/project/review/review-report.ts")],
  bundle: true,
  format: "esm",
  platform: "node",
  outfile: bundle,
  logLevel: "error",
});
const { analysedChapters, buildReviewReport, countCharacterMentions, findDictionaryCliches } = await import(pathToFileURL(bundle).href);
rmSync(dir, { recursive: true, force: true });

let seed = 11;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const pick = (list) => list[Math.floor(random() * list.length)];

const FIRST = ["Anna", "Brannoc", "Celia", "Dorian", "Elsbeth", "Fenwick", "Greta", "Halvard", "Isolde", "Joran"];
const LAST = ["Vale", "Thorne", "Ashdown", "Merrow"];
const characters = Array.from({ length: CHARACTERS }, (_, i) => {
  const fullName = `${FIRST[i % FIRST.length]} ${LAST[Math.floor(i / FIRST.length) % LAST.length]}`;
  return i % 2 === 0
    ? { id: `c${i}`, payload: { coreInfo: { fullName, aliases: i % 4 === 0 ? `The ${LAST[i % LAST.length]}, Kid ${i}` : "" } } }
    : { id: `c${i}`, payload: { name: fullName } };
});

const VOCABULARY = (
  "the a of and to in was she he her his it that with for on at as but they had from by were said " +
  "looked door window light dark cold night morning harbour tide salt wind keeper stair voice hand " +
  "quiet storm slowly suddenly felt knew seemed remembered stone ship rope gull shore walked turned " +
  "ran heard whispered smelled tasted touched bright sound sweet rough warm"
).split(" ");
const STOCK = ["heart skipped a beat", "blood ran cold", "without warning", "at the end of the day", "took a deep breath", "the calm before the storm"];

function chapterText(words) {
  const out = [];
  let sentence = 0;
  let quoted = false;
  for (let i = 0; i < words; ) {
    let piece;
    const roll = random();
    if (roll < 0.01) piece = pick(STOCK);
    else if (roll < 0.04) piece = pick(characters).payload.coreInfo?.fullName ?? pick(FIRST);
    else piece = pick(VOCABULARY);
    if (sentence === 0) piece = piece[0].toUpperCase() + piece.slice(1);
    if (!quoted && random() < 0.02) {
      piece = `"${piece}`;
      quoted = true;
    }
    const count = piece.split(" ").length;
    i += count;
    sentence += count;
    if (sentence > 8 + Math.floor(random() * 14)) {
      piece += quoted ? '."' : ".";
      quoted = false;
      sentence = 0;
    }
    out.push(piece);
    if (sentence === 0 && random() < 0.15) out.push("\n\n");
  }
  return out.join(" ");
}

const nodes = Array.from({ length: CHAPTERS }, (_, i) => ({ id: `n${i}`, title: `Chapter ${i + 1}`, content: chapterText(WORDS / CHAPTERS) }));

const times = [];
let report;
for (let run = 0; run < RUNS; run += 1) {
  const start = performance.now();
  report = buildReviewReport(nodes, characters);
  times.push(performance.now() - start);
}
const ms = (value) => `${value.toFixed(0)} ms`;
console.log(
  `review report: ${report.chapterCount} chapters, ${report.totalWords} words, ${CHARACTERS} characters, ` +
    `${report.project.cliches.total} dictionary cliché matches`,
);
console.log(`first run (compiles the cliché pattern): ${ms(times[0])}`);
const later = times.slice(1).sort((a, b) => a - b);
if (later.length > 0) console.log(`later runs: median ${ms(later[Math.floor(later.length / 2)])}, best ${ms(later[0])}`);
console.log(`target: under 2000 ms`);

// The two scans over the raw text, timed alone (the cliché pattern is already compiled by now).
const analysed = analysedChapters(nodes);
let start = performance.now();
findDictionaryCliches(analysed);
console.log(`of which dictionary clichés (one pattern, one pass per chapter): ${ms(performance.now() - start)}`);
start = performance.now();
countCharacterMentions(analysed, characters);
console.log(`of which character mentions: ${ms(performance.now() - start)}`);
