// Writes the interface's typed command table (ui/src/core/commands.generated.ts) from the core's own
// declarations: every command of src/bridge/command_decls.h with its argument keys and kinds and its
// result; and beside it (record-fields.generated.ts) every input record with the fields its
// RecordDescriptor names (the field types come from the record's struct in the header that declares
// it). The records of core/records/ refine those fields and the table reads the records, so the fields
// stand in a file of their own that imports nothing: no circle of imports. The C++ declarations stay
// the one source.
//
// Usage: node command-table.mjs [--check] [--src <folder>] [--out <file>]
//   --check  writes nothing; fails when a checked-in file differs from what the declarations give.
//   --src, --out  another source folder and table file than the project's own (for tests); the
//            fields file is written beside the table.
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 && process.argv[at + 1] ? resolve(process.argv[at + 1]) : fallback;
};
const sourceRoot = option("--src", join(root, "src"));
const declsFile = join(sourceRoot, "bridge", "command_decls.h");
const outputFile = option("--out", join(root, "ui", "src", "core", "commands.generated.ts"));
const fieldsFile = join(dirname(outputFile), "record-fields.generated.ts");

class DeclError extends Error {}

/** C++ text without its comments (string literals in the declarations hold no comment markers). */
function stripComments(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\/\/[^\n]*/g, "");
}

/** Splits `text` at the commas that are not inside (), {}, <> or a string. */
function splitTopLevel(text) {
  const parts = [];
  let depth = 0;
  let inString = false;
  let start = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (inString) {
      if (c === "\\") i += 1;
      else if (c === '"') inString = false;
    } else if (c === '"') inString = true;
    else if ("({<".includes(c)) depth += 1;
    else if (")}>".includes(c)) depth -= 1;
    else if (c === "," && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  const last = text.slice(start).trim();
  if (last) parts.push(last);
  return parts;
}

/** The text inside the braces `{...}` of a list item, e.g. "{db}" gives "db". */
function braced(text, what) {
  const m = /^\{([\s\S]*)\}$/.exec(text.trim());
  if (!m) throw new DeclError(`expected a braced list for ${what}, found: ${text}`);
  return m[1];
}

/** One call such as `text("id")` or `record("input", "CreateProject")`: its name and string arguments. */
function parseCall(text, what) {
  const m = /^([a-z_0-9]+)\(([\s\S]*)\)$/.exec(text.trim());
  if (!m) throw new DeclError(`expected a call for ${what}, found: ${text}`);
  const args = splitTopLevel(m[2]).map((a) => {
    const s = /^"([^"\\]*)"$/.exec(a);
    if (!s) throw new DeclError(`expected a string literal in ${text}`);
    return s[1];
  });
  return { kind: m[1], args };
}

const ARG_KINDS = new Set([
  "text",
  "opt_text",
  "i32",
  "opt_u64",
  "boolean",
  "text_list",
  "opt_text_list",
  "json",
  "channel",
  "record",
]);
const RESULT_KINDS = new Set(["null", "text", "text_list", "bytes", "one", "list", "maybe"]);

/** Every command entry of command_decls.h, in table order. */
export function parseCommandDecls(text) {
  const body = /to_array<CommandDecl>\(\{([\s\S]*)\}\);/.exec(stripComments(text));
  if (!body) throw new DeclError("command_decls.h: no `std::to_array<CommandDecl>({ ... });` table found");
  return splitTopLevel(body[1]).map((entry) => {
    const fields = splitTopLevel(braced(entry, "a command"));
    if (fields.length !== 5) throw new DeclError(`a command needs 5 parts (name, mode, uses, args, result): ${entry}`);
    const [nameText, mode, uses, argsText, resultText] = fields;
    const name = /^"([a-z_0-9/]+)"$/.exec(nameText)?.[1];
    if (!name) throw new DeclError(`a command name must be a snake_case string: ${nameText}`);
    if (mode !== "sync" && mode !== "async") throw new DeclError(`${name}: unknown mode ${mode}`);
    braced(uses, `${name}'s injected values`);
    const args = splitTopLevel(braced(argsText, `${name}'s arguments`)).map((a) => {
      const call = parseCall(a, `an argument of ${name}`);
      if (!ARG_KINDS.has(call.kind)) throw new DeclError(`${name}: unknown argument kind ${call.kind}`);
      const want = call.kind === "record" ? 2 : 1;
      if (call.args.length !== want) throw new DeclError(`${name}: ${call.kind} takes ${want} string(s): ${a}`);
      return { key: call.args[0], kind: call.kind, record: call.args[1] };
    });
    const result = parseCall(resultText, `the result of ${name}`);
    if (!RESULT_KINDS.has(result.kind)) throw new DeclError(`${name}: unknown result kind ${result.kind}`);
    return { name, args, result: { kind: result.kind, record: result.args[0] } };
  });
}

/** Every RecordDescriptor specialization in `text`: its wire name, struct and fields in order. */
export function parseDescriptors(text) {
  const found = [];
  const clean = stripComments(text);
  const head = /struct\s+(?:[A-Za-z_][A-Za-z_0-9]*::)*RecordDescriptor<\s*([A-Za-z_:0-9]+)\s*>\s*\{/g;
  for (let m = head.exec(clean); m; m = head.exec(clean)) {
    const bodyStart = head.lastIndex;
    const bodyEnd = clean.indexOf("};", bodyStart);
    const body = clean.slice(bodyStart, bodyEnd);
    const name = /name\s*=\s*"([A-Za-z0-9_]+)"/.exec(body)?.[1];
    if (!name) throw new DeclError(`RecordDescriptor<${m[1]}> has no name`);
    const struct = m[1].split("::").pop();
    const fields = [];
    const fieldRe = /\b(field|field_or_false)\(\s*"([A-Za-z0-9_]+)"\s*,\s*&[A-Za-z_:0-9]*::([A-Za-z_0-9]+)\s*\)/g;
    for (let f = fieldRe.exec(body); f; f = fieldRe.exec(body)) {
      fields.push({ key: f[2], member: f[3], falseWhenAbsent: f[1] === "field_or_false" });
    }
    if (fields.length === 0) throw new DeclError(`RecordDescriptor<${m[1]}> names no fields`);
    found.push({ name, struct, fields });
  }
  return found;
}

/** The members of every plain `struct Name { ... };` in `text`: name to (member to C++ type). */
export function parseStructs(text) {
  const structs = new Map();
  const clean = stripComments(text);
  const head = /\bstruct\s+([A-Za-z_][A-Za-z_0-9]*)\s*\{/g;
  for (let m = head.exec(clean); m; m = head.exec(clean)) {
    const end = clean.indexOf("};", head.lastIndex);
    const members = new Map();
    for (const line of clean.slice(head.lastIndex, end).split(";")) {
      const decl = line.replace(/\s*(=[^;]*|\{[^}]*\})$/, "").trim();
      const mm = /^([A-Za-z_:][A-Za-z_:0-9<>, ]*?)\s+([A-Za-z_][A-Za-z_0-9]*)$/.exec(decl);
      if (mm && !/^(static|using|template|friend|return)\b/.test(mm[1])) members.set(mm[2], mm[1].replace(/\s+/g, ""));
    }
    if (!structs.has(m[1])) structs.set(m[1], members);
  }
  return structs;
}

/** The TypeScript type of a C++ member type as the record reader accepts it. */
function memberType(cpp, where, recordNames) {
  const optional = /^std::optional<(.+)>$/.exec(cpp);
  if (optional) return { optional: true, ts: memberType(optional[1], where, recordNames).ts };
  const vector = /^std::vector<(.+)>$/.exec(cpp);
  if (vector) {
    const inner = vector[1] === "std::string" ? "string" : recordNames.get(vector[1].split("::").pop());
    if (!inner) throw new DeclError(`${where}: a list of ${vector[1]}, which is neither text nor a described record`);
    return { optional: false, ts: `${inner}[]` };
  }
  const simple = {
    "std::string": "string",
    "std::int32_t": "number",
    "std::uint64_t": "number",
    float: "number",
    bool: "boolean",
    "nlohmann::json": "unknown",
  }[cpp];
  if (!simple) throw new DeclError(`${where}: the record reader has no field of type ${cpp}`);
  return { optional: false, ts: simple };
}

const fieldsName = (record) => `${record}Fields`;

function argType(arg) {
  switch (arg.kind) {
    case "text":
      return [arg.key, "string"];
    case "opt_text":
      return [`${arg.key}?`, "string | null"];
    case "i32":
      return [arg.key, "number"];
    case "opt_u64":
      return [`${arg.key}?`, "number | null"];
    case "boolean":
      return [arg.key, "boolean"];
    case "text_list":
      return [arg.key, "string[]"];
    case "opt_text_list":
      return [`${arg.key}?`, "string[] | null"];
    case "json":
      return [arg.key, "unknown"];
    case "channel":
      return [arg.key, "Channel<never>"];
    case "record":
      return [arg.key, `InputRecord<"${arg.record}">`];
    default:
      throw new DeclError(`unknown argument kind ${arg.kind}`);
  }
}

function resultType(result) {
  switch (result.kind) {
    case "null":
      return "null";
    case "text":
      return "string";
    case "text_list":
      return "string[]";
    case "bytes":
      return "ArrayBuffer";
    case "one":
      return `AnswerRecord<"${result.record}">`;
    case "list":
      return `AnswerRecord<"${result.record}">[]`;
    case "maybe":
      return `AnswerRecord<"${result.record}"> | null`;
    default:
      throw new DeclError(`unknown result kind ${result.kind}`);
  }
}

const key = (k) => (/^[A-Za-z_$][A-Za-z0-9_$]*\??$/.test(k) ? k : JSON.stringify(k));

/** The two generated modules for these commands, descriptors and structs: the table and the record fields. */
export function renderCommandTable(commands, descriptors, structs) {
  const recordNames = new Map(descriptors.map((d) => [d.struct, fieldsName(d.name)]));
  const byName = new Map(descriptors.map((d) => [d.name, d]));
  const used = new Set();
  const visit = (name, from) => {
    const d = byName.get(name);
    if (!d) throw new DeclError(`${from} reads the input record ${name}, but no RecordDescriptor names it`);
    if (used.has(name)) return;
    used.add(name);
    for (const f of d.fields) {
      const t = structs.get(d.struct)?.get(f.member);
      const inner = t && /^(?:std::optional<)?std::vector<(.+?)>>?$/.exec(t);
      if (inner && inner[1] !== "std::string") {
        const nested = descriptors.find((x) => x.struct === inner[1].split("::").pop());
        if (nested) visit(nested.name, name);
      }
    }
  };
  for (const c of commands) for (const a of c.args) if (a.kind === "record") visit(a.record, c.name);

  const header = [
    "// Generated by tools/command-table.mjs from src/bridge/command_decls.h and the input records'",
    "// descriptors. Do not edit: change the C++ declarations and run `npm run generate` in ui/.",
  ];
  const fields = [...header, ""];
  for (const name of [...used].sort()) {
    const d = byName.get(name);
    const members = structs.get(d.struct);
    if (!members) throw new DeclError(`the struct ${d.struct} of input record ${name} was not found under src/`);
    fields.push(`/** The input record ${name} as the core reads it; a field marked \`?\` may be left out or null. */`);
    fields.push(`export interface ${fieldsName(name)} {`);
    for (const f of d.fields) {
      const cpp = members.get(f.member);
      if (!cpp) throw new DeclError(`${name}: the struct ${d.struct} has no member ${f.member}`);
      const t = memberType(cpp, `${name}.${f.key}`, recordNames);
      if (f.falseWhenAbsent) fields.push(`  ${key(`${f.key}?`)}: ${t.ts};`);
      else fields.push(`  ${key(t.optional ? `${f.key}?` : f.key)}: ${t.optional ? `${t.ts} | null` : t.ts};`);
    }
    fields.push("}");
    fields.push("");
  }
  fields.push("/** Every input record a command reads, by its name in the declarations. */");
  fields.push("export interface InputRecordFields {");
  for (const name of [...used].sort()) fields.push(`  ${name}: ${fieldsName(name)};`);
  fields.push("}");
  fields.push("");
  const answers = [...new Set(commands.filter((c) => c.result.record).map((c) => c.result.record))].sort();
  fields.push("/** The name of every record a command answers with. */");
  fields.push(`export type AnswerRecordName =${answers.map((a) => `\n  | "${a}"`).join("")};`);
  fields.push("");

  const table = [
    ...header,
    'import type { AnswerRecord, InputRecord } from "./records";',
    'import type { Channel } from "./transport";',
    "",
  ];
  table.push("/** Every command of the core: the arguments it reads and the answer it resolves with. */");
  table.push("export interface CommandTable {");
  for (const c of commands) {
    const args = c.args.map((a) => argType(a)).map(([k, t]) => `${key(k)}: ${t}`);
    table.push(`  ${key(c.name)}: {`);
    table.push(args.length ? `    args: { ${args.join("; ")}; };` : "    args: Record<string, never>;");
    table.push(`    answer: ${resultType(c.result)};`);
    table.push("  };");
  }
  table.push("}");
  table.push("");
  table.push("/** The commands whose arguments may all be left out. */");
  table.push(
    `export type CommandWithoutArgs =${commands
      .filter((c) => c.args.every((a) => a.kind.startsWith("opt_")))
      .map((c) => `\n  | "${c.name}"`)
      .join("")};`,
  );
  table.push("");
  return { table: table.join("\n"), fields: fields.join("\n") };
}

function headersUnder(folder) {
  return readdirSync(folder)
    .sort()
    .flatMap((name) => {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) return headersUnder(path);
      return name.endsWith(".h") ? [path] : [];
    });
}

/** The generated modules ({ table, fields }) for the declarations under `src` as they are now. */
export function generate(src = sourceRoot) {
  const headers = headersUnder(src).map((path) => readFileSync(path, "utf8"));
  const commands = parseCommandDecls(readFileSync(join(src, "bridge", "command_decls.h"), "utf8"));
  const descriptors = headers.flatMap(parseDescriptors);
  const structs = new Map();
  for (const text of headers) for (const [name, members] of parseStructs(text)) if (!structs.has(name)) structs.set(name, members);
  return renderCommandTable(commands, descriptors, structs);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let generated;
  try {
    generated = generate();
  } catch (error) {
    if (!(error instanceof DeclError)) throw error;
    console.error(`command-table: ${error.message}`);
    process.exit(1);
  }
  const outputs = [
    [outputFile, generated.table],
    [fieldsFile, generated.fields],
  ];
  for (const [file, text] of outputs) {
    const where = relative(process.cwd(), file) || file;
    let current = null;
    try {
      current = readFileSync(file, "utf8");
    } catch {
      // a missing file differs, and is written below
    }
    if (current === text) continue;
    if (process.argv.includes("--check")) {
      console.error(`command-table: ${where} is not what ${relative(root, declsFile)} declares; run \`npm run generate\` in ui/`);
      process.exit(1);
    }
    writeFileSync(file, text);
  }
}
