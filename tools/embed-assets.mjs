// Turns the built interface folder into the embedded asset table: one blob of Brotli streams
// (included by the assembler), an index of keys, offsets and sizes, and the script hashes.
// Usage: node embed-assets.mjs <dist folder> <output folder>
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const [distArg, outArg] = process.argv.slice(2);
if (!distArg || !outArg) {
  console.error("usage: embed-assets.mjs <dist folder> <output folder>");
  process.exit(2);
}
const dist = resolve(distArg);
const out = resolve(outArg);
mkdirSync(out, { recursive: true });

function walk(folder) {
  return readdirSync(folder)
    .sort()
    .flatMap((name) => {
      const path = join(folder, name);
      return statSync(path).isDirectory() ? walk(path) : [path];
    });
}

const normalise = (text) => text.replace(/\r\n?/g, "\n");
const scriptHash = (text) => `'sha256-${createHash("sha256").update(normalise(text), "utf8").digest("base64")}'`;
const cString = (s) => JSON.stringify(s); // keys are plain ASCII paths; JSON escaping is valid C

const files = walk(dist);
if (!files.some((f) => relative(dist, f) === "index.html")) {
  console.error(`embed-assets: ${dist} has no index.html; build the interface first`);
  process.exit(1);
}

const chunks = [];
const assets = [];
const scriptHashes = [];
const pageHashes = [];
let offset = 0;
for (const file of files) {
  const key = "/" + relative(dist, file).split(sep).join("/");
  const bytes = readFileSync(file);
  const packed = brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  assets.push({ key, offset, size: packed.length, plain: bytes.length });
  chunks.push(packed);
  offset += packed.length;
  if (key.endsWith(".js")) scriptHashes.push(scriptHash(bytes.toString("utf8")));
  if (key.endsWith(".html")) {
    const html = bytes.toString("utf8");
    pageHashes.push({ page: key, hash: null });
    for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) {
      if (/\bsrc\s*=/i.test(m[1]) || m[2].length === 0) continue;
      pageHashes.push({ page: key, hash: scriptHash(m[2]) });
    }
  }
}

writeFileSync(join(out, "assets.bin"), Buffer.concat(chunks));
writeFileSync(
  join(out, "asset_blob.S"),
  [
    '  .section .rodata',
    '  .global tallowind_asset_blob',
    '  .type tallowind_asset_blob, @object',
    '  .balign 16',
    'tallowind_asset_blob:',
    `  .incbin ${JSON.stringify(join(out, "assets.bin"))}`,
    '  .byte 0',
    '  .section .note.GNU-stack,"",@progbits',
    '',
  ].join("\n"),
);
const lines = [
  "// Generated from the built interface folder by tools/embed-assets.mjs. Do not edit.",
  '#include "assets/generated.h"',
  "namespace tallowind::assets::generated {",
  "const RawAsset kAssets[] = {",
  ...assets.map((a) => `  {${cString(a.key)}, ${a.offset}u, ${a.size}u, ${a.plain}u},`),
  "};",
  `const std::size_t kAssetCount = ${assets.length};`,
  "const char* const kScriptHashes[] = {",
  ...scriptHashes.map((h) => `  ${cString(h)},`),
  scriptHashes.length === 0 ? "  nullptr," : "",
  "};",
  `const std::size_t kScriptHashCount = ${scriptHashes.length};`,
  "const RawPageHash kPageHashes[] = {",
  ...pageHashes.map((p) => `  {${cString(p.page)}, ${p.hash === null ? "nullptr" : cString(p.hash)}},`),
  pageHashes.length === 0 ? "  {nullptr, nullptr}," : "",
  "};",
  `const std::size_t kPageHashCount = ${pageHashes.length};`,
  "}  // namespace tallowind::assets::generated",
  "",
];
writeFileSync(join(out, "asset_index.cpp"), lines.join("\n"));
console.log(`embed-assets: ${assets.length} files, ${offset} bytes compressed`);
