// The generated book of the benchmarks. Its one import is the prose generator, which has none, so
// that a benchmark of the real window (bench/switch_window.py) can run both inside the window's
// page.
import { prose } from "../e2e/fixtures/prose.mjs";

async function inBatches(items, size, work) {
  for (let i = 0; i < items.length; i += size) await Promise.all(items.slice(i, i + size).map(work));
}

/**
 * A book of `parts` parts of 19 chapters each and `scenes` scenes spread over the chapters, holding
 * `totalWords` words; the first chapter, "The Long Chapter", holds `bigChapterWords` of them.
 */
export async function seedBook(host, { title = "Benchmark Book", parts = 10, scenes = 1800, totalWords = 300000, bigChapterWords = 10000 } = {}) {
  const book = await host.ok("create_project", { input: { title } });
  const create = (input) => host.ok("create_chapter", { input: { projectId: book.id, ...input } });
  const partNodes = [];
  for (let p = 0; p < parts; p += 1) partNodes.push(await create({ title: `Part ${p + 1}`, nodeType: "PART" }));
  const chapters = [];
  for (const [p, part] of partNodes.entries()) {
    for (let c = 0; c < 19; c += 1) {
      const big = p === 0 && c === 0;
      chapters.push(
        await create({
          title: big ? "The Long Chapter" : `Chapter ${p + 1}.${c + 1}`,
          nodeType: "CHAPTER",
          parentId: part.id,
          ...(big ? { content: prose(bigChapterWords) } : {}),
        }),
      );
    }
  }
  const holders = chapters.length > 1 ? chapters.slice(1) : chapters;
  const sceneWords = scenes > 0 ? Math.floor((totalWords - bigChapterWords) / scenes) : 0;
  await inBatches(
    Array.from({ length: scenes }, (_, i) => i),
    16,
    (i) => create({ title: `Scene ${i + 1}`, nodeType: "SCENE", parentId: holders[i % holders.length].id, content: prose(sceneWords) }),
  );
  return { book, chapters };
}
