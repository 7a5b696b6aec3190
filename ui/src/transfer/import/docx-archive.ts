// Unpacking a Word file (a ZIP archive) for the DOCX reader, bounded by the bytes actually inflated:
// the sizes an archive declares can lie, and a small file can inflate to gigabytes. The document's
// horizontal rules, which the reader drops, are turned into scene-break paragraphs on the way.
import JSZip from "jszip";
import { readingFailure } from "./reading-failure";

/** The most a DOCX may unpack to; a novel's document unpacks to a few megabytes. */
export const DOCX_UNPACKED_LIMIT = 268_435_456;
/** The most entries a Word file may hold; a novel's has a few dozen. */
const DOCX_ENTRY_LIMIT = 10_000;


const TOO_LARGE = "This Word file unpacks to more than a manuscript can be.";
const DAMAGED = "This Word file is damaged: its parts cannot be unpacked.";

/**
 * Whether a DOCX (a ZIP archive) would unpack within the bound by what its central directory
 * declares, read before anything is inflated: the sum of the declared sizes, the number of
 * entries. An archive whose directory cannot be read, or which needs ZIP64, is refused.
 */
export function docxUnpackedSizeOk(bytes: Uint8Array, limit = DOCX_UNPACKED_LIMIT): boolean {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--) {
    if (view.getUint32(i, true) === 0x06054b50) {
      end = i;
      break;
    }
  }
  if (end < 0) return false;
  const entries = view.getUint16(end + 10, true);
  const offset = view.getUint32(end + 16, true);
  if (entries === 0xffff || offset === 0xffffffff || entries > DOCX_ENTRY_LIMIT) return false;
  let at = offset;
  let total = 0;
  for (let n = 0; n < entries; n++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return false;
    const size = view.getUint32(at + 24, true);
    if (size === 0xffffffff) return false;
    total += size;
    if (total > limit) return false;
    at += 46 + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  return true;
}

/** JSZip's chunked reader of an entry: public in the library, missing from its type declarations. */
interface EntryStream {
  on(event: "data", listener: (chunk: Uint8Array) => void): EntryStream;
  on(event: "error", listener: (error: Error) => void): EntryStream;
  on(event: "end", listener: () => void): EntryStream;
  pause(): EntryStream;
  resume(): EntryStream;
}

/** One entry's bytes, inflated chunk by chunk; fails once `budget.left` would go below zero. */
function inflateEntry(entry: JSZip.JSZipObject, budget: { left: number }): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let done = false;
    const stream = (entry as unknown as { internalStream(type: "uint8array"): EntryStream }).internalStream("uint8array");
    stream
      .on("data", (chunk: Uint8Array) => {
        if (done) return;
        budget.left -= chunk.length;
        if (budget.left < 0) {
          done = true;
          stream.pause();
          reject(new Error(TOO_LARGE));
          return;
        }
        chunks.push(chunk);
      })
      .on("error", (error: Error) => {
        if (done) return;
        done = true;
        reject(readingFailure(DAMAGED, error));
      })
      .on("end", () => {
        if (done) return;
        done = true;
        const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
        let at = 0;
        for (const c of chunks) {
          out.set(c, at);
          at += c.length;
        }
        resolve(out);
      })
      .resume();
  });
}

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const VML_OFFICE = "urn:schemas-microsoft-com:office:office";

/** The path of the main document part, as the package's relationships name it. */
function mainDocumentPath(rels: string | undefined): string {
  const target = rels && /<Relationship\b[^>]*Type="[^"]*\/officeDocument"[^>]*>/.exec(rels)?.[0];
  const path = target && /\bTarget="([^"]+)"/.exec(target)?.[1];
  return path ? path.replace(/^\//, "") : "word/document.xml";
}

/**
 * The document with each horizontal rule made a paragraph "* * *", so the rule stays a scene break:
 * the VML rule pandoc and Word write for "* * *", and an empty paragraph drawn as a rule by a
 * bottom border (LibreOffice's "Horizontal Line", Word's "---" line). XML this parser refuses is
 * left as it is, for the DOCX reader to read or refuse.
 */
export function markHorizontalRules(xml: string): string {
  const doc = new DOMParser().parseFromString(xml, "application/xml");
  if (doc.getElementsByTagName("parsererror").length > 0) return xml;
  let changed = false;
  for (const p of Array.from(doc.getElementsByTagNameNS(W, "p"))) {
    if (p.getElementsByTagNameNS(W, "t").length > 0 || p.getElementsByTagNameNS(W, "p").length > 0) continue;
    const vmlRule = Array.from(p.getElementsByTagNameNS("urn:schemas-microsoft-com:vml", "rect")).some(
      (rect) => rect.getAttributeNS(VML_OFFICE, "hr") === "t",
    );
    const props = Array.from(p.children).find((c) => c.namespaceURI === W && c.localName === "pPr");
    const border = props ? Array.from(props.children).find((c) => c.namespaceURI === W && c.localName === "pBdr") : undefined;
    const bottomRule = border !== undefined && border.getElementsByTagNameNS(W, "bottom").length > 0;
    if (!vmlRule && !bottomRule) continue;
    const run = doc.createElementNS(W, "w:r");
    const text = doc.createElementNS(W, "w:t");
    text.textContent = "* * *";
    run.appendChild(text);
    for (const child of Array.from(p.childNodes)) if (child !== props) p.removeChild(child);
    p.appendChild(run);
    changed = true;
  }
  return changed ? new XMLSerializer().serializeToString(doc) : xml;
}

/**
 * The Word file unpacked within `limit` inflated bytes and packed again without compression, for
 * the DOCX reader, with its horizontal rules marked. Fails with a text for the writer.
 */
export async function unpackDocx(bytes: Uint8Array, limit: number): Promise<ArrayBuffer> {
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch (error) {
    throw readingFailure("This file is not a Word document, or it is damaged: it cannot be opened as one.", error);
  }
  // The declared sizes refuse most oversized files before anything is inflated; the inflated bytes
  // are counted all the same, since a damaged or hostile archive declares what it likes.
  if (!docxUnpackedSizeOk(bytes, limit)) throw new Error(TOO_LARGE);
  const entries = Object.values(zip.files).filter((entry) => !entry.dir);
  const budget = { left: limit };
  const parts = new Map<string, Uint8Array>();
  for (const entry of entries) parts.set(entry.name, await inflateEntry(entry, budget));

  // Word and LibreOffice write their parts in UTF-8; a part in another encoding is left as it is.
  const decode = (data: Uint8Array | undefined) => {
    if (data === undefined) return undefined;
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(data);
    } catch {
      return undefined;
    }
  };
  const mainPath = mainDocumentPath(decode(parts.get("_rels/.rels")));
  const main = decode(parts.get(mainPath));
  if (main !== undefined) {
    const marked = markHorizontalRules(main);
    if (marked !== main) parts.set(mainPath, new TextEncoder().encode(marked));
  }

  const out = new JSZip();
  for (const [name, data] of parts) out.file(name, data, { compression: "STORE" });
  return out.generateAsync({ type: "arraybuffer", compression: "STORE" });
}
