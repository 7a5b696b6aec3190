// Checked by the type check (tsc -b), not run: the command table turns a misspelt command, a
// wrong or missing argument key, a wrong argument type and a misread answer into type errors.
import { callCommand } from "./commands";
import type { AnswerRecordName, InputRecordFields } from "./record-fields.generated";
import type { AnswerRecords, InputRecords, OpenRecord } from "./records";
import type { Project } from "./records/projects";
import type { QuickIdea } from "./records/quick-ideas";
import type { StoryCompass } from "./records/story-compass";

type Equal<A, B> = (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;
function expectType<T extends true>(): T | undefined {
  return undefined;
}

export async function answers(): Promise<void> {
  const project = await callCommand("get_project", { id: "p" });
  expectType<Equal<typeof project, Project>>();
  const projects = await callCommand("list_projects");
  expectType<Equal<typeof projects, Project[]>>();
  const compass = await callCommand("get_story_compass", { projectId: "p" });
  expectType<Equal<typeof compass, StoryCompass | null>>();
  const logs = await callCommand("list_ai_logs", { projectId: "p" });
  expectType<Equal<typeof logs, OpenRecord[]>>();
  const deleted = await callCommand("delete_project", { id: "p" });
  expectType<Equal<typeof deleted, null>>();
  const fontData = await callCommand("get_custom_font_data", { fileName: "a.ttf" });
  expectType<Equal<typeof fontData, ArrayBuffer>>();
  const idea = await callCommand("update_quick_idea", { id: "i", input: { triaged: true } });
  expectType<Equal<typeof idea, QuickIdea>>();
}

export function refusals(): void {
  // @ts-expect-error no such command
  void callCommand("no_such_command", {});
  // @ts-expect-error no such command, even without arguments
  void callCommand("list_project");
  // @ts-expect-error a wrong argument key
  void callCommand("get_project", { projectId: "p" });
  // @ts-expect-error a required argument left out
  void callCommand("get_project", {});
  // @ts-expect-error a command with arguments called without them
  void callCommand("get_project");
  // @ts-expect-error an argument of the wrong type
  void callCommand("move_chapter", { id: "c", sortOrder: "3" });
  // @ts-expect-error an argument a command without arguments does not read
  void callCommand("list_projects", { all: true });
  // @ts-expect-error an input record with a key the core does not read
  void callCommand("create_quick_idea", { input: { content: "x", kind: "scene" } });
  // @ts-expect-error an idea type the core refuses
  void callCommand("create_quick_idea", { input: { content: "x", ideaType: "plot" } });
  // @ts-expect-error an optional argument is text or null, not a number
  void callCommand("move_chapter", { id: "c", newParentId: 4, sortOrder: 3 });
}

export function leftOut(): void {
  // Optional arguments may be left out or sent as null.
  void callCommand("move_chapter", { id: "c", sortOrder: 3 });
  void callCommand("move_chapter", { id: "c", newParentId: null, sortOrder: 3 });
}

// Every record written by hand is one the core declares under that name.
expectType<Equal<Exclude<keyof AnswerRecords, AnswerRecordName>, never>>();
expectType<Equal<Exclude<keyof InputRecords, keyof InputRecordFields>, never>>();
// Every input record written by hand sends only what the core reads, in the types it reads.
type Fits = { [N in keyof InputRecords]: InputRecords[N] extends InputRecordFields[N] ? true : N };
expectType<Equal<Fits[keyof InputRecords], true>>();
