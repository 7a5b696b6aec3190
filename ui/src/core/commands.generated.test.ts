// @vitest-environment node
// The command table generator (tools/command-table.mjs): the checked-in table is current, and the
// generator turns declarations into the types the interface checks against, refusing what it
// cannot read rather than guessing.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, test } from "vitest";

const tool = fileURLToPath(new URL("../../../tools/command-table.mjs", import.meta.url));

/** Runs the tool; its error text, or "" when it succeeded. */
function run(args: string[]): string {
  try {
    execFileSync(process.execPath, [tool, ...args], { encoding: "utf8", stdio: "pipe" });
    return "";
  } catch (error) {
    return String((error as { stderr?: string }).stderr ?? error);
  }
}

test("the checked-in command table and record fields are what the core's declarations give", () => {
  expect(run(["--check"])).toBe("");
});

describe("generating from declarations", () => {
  let folder = "";
  afterEach(() => {
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const note = `
namespace models {
struct Note {
  std::string project_id;
  std::optional<std::string> title;
  std::vector<std::string> tags;
  nlohmann::json body;
  bool pinned = false;
  std::int32_t rank = 0;
};
}
template <>
struct RecordDescriptor<models::Note> {
  static constexpr std::string_view name = "CreateNote";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::Note::project_id), field("title", &models::Note::title),
      field("tags", &models::Note::tags), field("body", &models::Note::body),
      field_or_false("pinned", &models::Note::pinned), field("rank", &models::Note::rank));
};`;

  /** Writes a source folder with these command entries and model header, and generates from it. */
  function generate(entries: string, model = note): { error: string; table: string } {
    folder = mkdtempSync(join(tmpdir(), "command-table-"));
    mkdirSync(join(folder, "bridge"));
    mkdirSync(join(folder, "models"));
    writeFileSync(
      join(folder, "bridge", "command_decls.h"),
      `constexpr auto all() {\n  return std::to_array<CommandDecl>({\n${entries}\n  });\n}\n`,
    );
    writeFileSync(join(folder, "models", "note.h"), model);
    const out = join(folder, "table.ts");
    const error = run(["--src", folder, "--out", out]);
    if (error) return { error, table: "" };
    // The record fields are written beside the table, in a module that imports nothing.
    const fields = readFileSync(join(folder, "record-fields.generated.ts"), "utf8");
    expect(fields).not.toContain("import ");
    return { error, table: readFileSync(out, "utf8") + fields };
  }

  const shapes: Array<{ name: string; entries: string; lines: string[] }> = [
    {
      name: "argument kinds and an answer list",
      entries: `    // a comment between entries
    {"move_note", sync, {db}, {text("id"), opt_text("parentId"), i32("sortOrder"), boolean("pinned")}, list("Note")},`,
      lines: ["  move_note: {", "    args: { id: string; parentId?: string | null; sortOrder: number; pinned: boolean; };", '    answer: AnswerRecord<"Note">[];'],
    },
    {
      name: "a command without arguments may be called without them",
      entries: `    {"list_notes", sync, {db}, {}, list("Note")},`,
      lines: ["    args: Record<string, never>;", 'export type CommandWithoutArgs =\n  | "list_notes";'],
    },
    {
      name: "an input record, its optional, list, JSON and false-when-absent fields",
      entries: `    {"create_note", sync, {db}, {record("input", "CreateNote")}, maybe("Note")},`,
      lines: [
        '    args: { input: InputRecord<"CreateNote">; };',
        '    answer: AnswerRecord<"Note"> | null;',
        "export interface CreateNoteFields {\n  projectId: string;\n  title?: string | null;\n  tags: string[];\n  body: unknown;\n  pinned?: boolean;\n  rank: number;\n}",
      ],
    },
    {
      name: "lists, bytes, nothing, JSON and a channel",
      entries: `    {"stream_note", async, {}, {text_list("ids"), opt_text_list("add"), json("payload"), channel("onChunk")}, bytes()},
    {"drop_notes", sync, {db}, {opt_u64("limit")}, null()},`,
      lines: [
        "    args: { ids: string[]; add?: string[] | null; payload: unknown; onChunk: Channel<never>; };",
        "    answer: ArrayBuffer;",
        "    args: { limit?: number | null; };",
        "    answer: null;",
      ],
    },
  ];

  test("a descriptor written beside its struct, in the struct's own namespace", () => {
    const beside = note
      .replace("template <>\nstruct RecordDescriptor<models::Note>", "}\nnamespace models {\ntemplate <>\nstruct bridge::RecordDescriptor<Note>")
      .replaceAll("&models::Note::", "&Note::");
    const { error, table } = generate(`    {"create_note", sync, {db}, {record("input", "CreateNote")}, null()},`, beside + "\n}");
    expect(error).toBe("");
    expect(table).toContain("export interface CreateNoteFields {\n  projectId: string;");
  });

  test.each(shapes)("$name", ({ entries, lines }) => {
    const { error, table } = generate(entries);
    expect(error).toBe("");
    for (const line of lines) expect(table).toContain(line);
  });

  const refusals: Array<{ name: string; entries: string; model?: string; error: string }> = [
    {
      name: "an input record no descriptor names",
      entries: `    {"create_note", sync, {db}, {record("input", "CreateNothing")}, null()},`,
      error: "create_note reads the input record CreateNothing, but no RecordDescriptor names it",
    },
    {
      name: "an argument kind the tool does not know",
      entries: `    {"create_note", sync, {db}, {float("x")}, null()},`,
      error: "create_note: unknown argument kind float",
    },
    {
      name: "a field of a type the record reader has no reader for",
      entries: `    {"create_note", sync, {db}, {record("input", "CreateNote")}, null()},`,
      model: note.replace("std::int32_t rank = 0;", "std::int64_t rank = 0;"),
      error: "CreateNote.rank: the record reader has no field of type std::int64_t",
    },
    {
      name: "a descriptor naming a member its struct lacks",
      entries: `    {"create_note", sync, {db}, {record("input", "CreateNote")}, null()},`,
      model: note.replace("std::string project_id;", "std::string owner_id;"),
      error: "CreateNote: the struct Note has no member project_id",
    },
    {
      name: "an entry with a part missing",
      entries: `    {"list_notes", sync, {db}, list("Note")},`,
      error: "a command needs 5 parts",
    },
  ];

  test.each(refusals)("refuses $name", ({ entries, model, error }) => {
    expect(generate(entries, model).error).toContain(error);
  });
});
