// Prints how long the Word reader takes, and how much memory it grows by, to refuse a 1 MB .docx
// whose one entry declares 100 bytes and inflates to 1 GiB: the unpacking counts the bytes it
// inflates and stops at its limit. Run: cd ui && npx vite-node tools/docx-bomb-bench.ts
import { deflateRawSync } from "node:zlib";
import { DOCX_UNPACKED_LIMIT, unpackDocx } from "../src/transfer/import/docx-archive";

const name = Buffer.from("word/document.xml");
const data = deflateRawSync(Buffer.alloc(1024 * 1024 * 1024), { level: 9 });
const local = Buffer.alloc(30);
local.writeUInt32LE(0x04034b50, 0);
local.writeUInt16LE(20, 4);
local.writeUInt16LE(8, 8);
local.writeUInt32LE(data.length, 18);
local.writeUInt32LE(100, 22);
local.writeUInt16LE(name.length, 26);
const central = Buffer.alloc(46);
central.writeUInt32LE(0x02014b50, 0);
central.writeUInt16LE(20, 4);
central.writeUInt16LE(20, 6);
central.writeUInt16LE(8, 10);
central.writeUInt32LE(data.length, 20);
central.writeUInt32LE(100, 24);
central.writeUInt16LE(name.length, 28);
const end = Buffer.alloc(22);
end.writeUInt32LE(0x06054b50, 0);
end.writeUInt16LE(1, 8);
end.writeUInt16LE(1, 10);
end.writeUInt32LE(central.length + name.length, 12);
end.writeUInt32LE(local.length + name.length + data.length, 16);
const bytes = new Uint8Array(Buffer.concat([local, name, data, central, name, end]));

const before = process.memoryUsage().rss;
let peak = before;
const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 10);
const start = performance.now();
const outcome = await unpackDocx(bytes, DOCX_UNPACKED_LIMIT).then(
  () => "read (wrong: it should be refused)",
  (error: Error) => `refused: ${error.message}`,
);
clearInterval(sampler);
console.log(`file ${(bytes.length / 1_048_576).toFixed(1)} MB, declares 100 bytes, inflates to 1024 MB`);
console.log(`${outcome}`);
console.log(`${((performance.now() - start) / 1000).toFixed(1)} s, resident memory grew by ${((peak - before) / 1_048_576).toFixed(0)} MB at most`);
