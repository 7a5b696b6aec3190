// @vitest-environment node
// The lint's house rules catch what they are for: each row lints one import, or one module, as it
// would stand in the named file (the files need not exist).
import { ESLint } from "eslint";
import { beforeAll, describe, expect, test } from "vitest";

const eslint = new ESLint({ cwd: new URL("..", import.meta.url).pathname });

async function boundaryErrors(file: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: file });
  return result.messages
    .filter((m) => m.ruleId === "no-restricted-imports" || m.ruleId?.startsWith("house/"))
    .map((m) => m.ruleId!);
}

// Loading the configuration and the TypeScript parser is a one-off cost, paid here.
beforeAll(async () => {
  await eslint.lintText("", { filePath: "src/x.ts" });
}, 120_000);

describe("import boundaries", () => {
  const cases: Array<{ name: string; file: string; code: string; refused: boolean }> = [
    {
      name: "a page reaching the transport",
      file: "src/pages/dashboard/x.ts",
      code: 'import { invoke } from "../../core/transport";\nvoid invoke;',
      refused: true,
    },
    {
      name: "the shell reaching the transport",
      file: "src/shell/x.ts",
      code: 'export { listen } from "../core/transport";',
      refused: true,
    },
    {
      name: "core's frame operations reaching the transport",
      file: "src/core/frame/x.ts",
      code: 'import { invoke } from "../transport";\nvoid invoke;',
      refused: false,
    },
    {
      name: "a page calling through callCommand",
      file: "src/pages/dashboard/x.ts",
      code: 'import { callCommand } from "../../core/commands";\nvoid callCommand;',
      refused: false,
    },
    {
      name: "a page using Radix directly",
      file: "src/pages/dashboard/x.ts",
      code: 'import * as Menu from "@radix-ui/react-dropdown-menu";\nvoid Menu;',
      refused: true,
    },
    {
      name: "a primitive wrapping Radix",
      file: "src/components/ui/x.ts",
      code: 'import * as Menu from "@radix-ui/react-dropdown-menu";\nvoid Menu;',
      refused: false,
    },
    {
      name: "a dialog raising a notice with the notice library",
      file: "src/pages/dashboard/x.ts",
      code: 'import { toast } from "sonner";\nvoid toast;',
      refused: true,
    },
    {
      name: "the notification module wrapping the notice library",
      file: "src/components/notifications.tsx",
      code: 'import { toast } from "sonner";\nvoid toast;',
      refused: false,
    },
    {
      name: "a page importing the shell",
      file: "src/pages/settings/x.ts",
      code: 'import { y } from "../../shell/appearance/y";\nvoid y;',
      refused: true,
    },
    {
      name: "a tab's test importing the shell",
      file: "src/pages/project/draft/x.test.ts",
      code: 'import { y } from "../../../shell/menus/y";\nvoid y;',
      refused: true,
    },
    {
      name: "a page loading the shell on demand",
      file: "src/pages/dashboard/x.ts",
      code: 'export const y = () => import("../../shell/lazy-pages");',
      refused: true,
    },
    {
      name: "the shell importing a page",
      file: "src/shell/x.ts",
      code: 'import { y } from "../pages/dashboard/y";\nvoid y;',
      refused: false,
    },
    {
      name: "a page importing what lies below it",
      file: "src/pages/settings/x.ts",
      code: 'import { y } from "../../lib/appearance/y";\nvoid y;',
      refused: false,
    },
    {
      name: "an export writer reaching the transport",
      file: "src/transfer/export/x.ts",
      code: 'import { invoke } from "../../core/transport";\nvoid invoke;',
      refused: true,
    },
    {
      name: "an import step using Radix directly",
      file: "src/transfer/import/x.ts",
      code: 'import * as Menu from "@radix-ui/react-dropdown-menu";\nvoid Menu;',
      refused: true,
    },
    {
      name: "an export raising a notice with the notice library",
      file: "src/transfer/export/x.ts",
      code: 'import { toast } from "sonner";\nvoid toast;',
      refused: true,
    },
    {
      name: "an export writer importing the Exports tab",
      file: "src/transfer/export/x.ts",
      code: 'import { y } from "../../pages/project/exports/y";\nvoid y;',
      refused: true,
    },
    {
      name: "an import step loading a page on demand",
      file: "src/transfer/import/x.ts",
      code: 'export const y = () => import("../../pages/dashboard/y");',
      refused: true,
    },
    {
      name: "an import step importing the shell",
      file: "src/transfer/import/x.ts",
      code: 'export { y } from "../../shell/y";',
      refused: true,
    },
    {
      name: "an import step importing the import dialog",
      file: "src/transfer/import/x.ts",
      code: 'import { y } from "../../pages/dashboard/import/y";\nvoid y;',
      refused: true,
    },
    {
      name: "a shared component importing the import steps",
      file: "src/components/x.ts",
      code: 'import { y } from "../transfer/import/y";\nvoid y;',
      refused: true,
    },
    {
      name: "a shared component loading a page on demand",
      file: "src/components/ui/x.ts",
      code: 'export const y = () => import("../../pages/dashboard/y");',
      refused: true,
    },
    {
      name: "an export calling the core and notifying through the shared helpers",
      file: "src/transfer/export/x.ts",
      code: 'import { callOrReport } from "../../components/call-or-report";\nimport { y } from "../../lib/y";\nvoid callOrReport;\nvoid y;',
      refused: false,
    },
    {
      name: "the Exports tab importing the export writers",
      file: "src/pages/project/exports/x.ts",
      code: 'import { y } from "../../../transfer/export/y";\nvoid y;',
      refused: false,
    },
    {
      name: "the import dialog importing the import steps",
      file: "src/pages/dashboard/import/x.ts",
      code: 'import { y } from "../../../transfer/import/y";\nvoid y;',
      refused: false,
    },
    {
      name: "a tab importing another tab",
      file: "src/pages/project/manuscript/x.ts",
      code: 'import { y } from "../characters/y";\nvoid y;',
      refused: true,
    },
    {
      name: "a tab's part, deeper down, importing another tab",
      file: "src/pages/project/manuscript/parts/x.ts",
      code: 'export { y } from "../../timeline/parts/y";',
      refused: true,
    },
    {
      name: "a tab loading another tab on demand",
      file: "src/pages/project/manuscript/x.ts",
      code: 'export const y = () => import("../characters/y");',
      refused: true,
    },
    {
      name: "a tab importing its own parts",
      file: "src/pages/project/manuscript/parts/x.ts",
      code: 'import { y } from "../y";\nvoid y;',
      refused: false,
    },
    {
      name: "a tab importing the editor around the tabs",
      file: "src/pages/project/manuscript/x.ts",
      code: 'import { y } from "../project-editor";\nvoid y;',
      refused: false,
    },
    {
      name: "the editor around the tabs importing a tab",
      file: "src/pages/project/project-editor.tsx",
      code: 'import { y } from "./manuscript/y";\nvoid y;',
      refused: false,
    },
  ];

  test.each(cases)("$name", async ({ file, code, refused }) => {
    const errors = await boundaryErrors(file, code);
    expect(errors.length > 0).toBe(refused);
  });
});

describe("one failure path", () => {
  const byHand = async (file: string, code: string) =>
    (await eslint.lintText(code, { filePath: file })).flatMap((r) => r.messages).filter((m) => m.ruleId === "house/one-failure-path");

  // Each row is a whole module as it would stand in the named file.
  const cases: Array<{ name: string; file: string; code: string; refused: boolean }> = [
    {
      name: "a catch clause that logs and notifies by hand",
      file: "src/pages/dashboard/x.ts",
      code: 'import { notify } from "../../components/notifications";\nexport async function f(g: () => Promise<void>) {\n  try {\n    await g();\n  } catch (error) {\n    console.error("Failed:", error);\n    notify.error("Failed");\n  }\n}',
      refused: true,
    },
    {
      name: "a catch clause that only logs, in a screen",
      file: "src/pages/project/draft/x.ts",
      code: 'export async function f(g: () => Promise<void>) {\n  try {\n    await g();\n  } catch (error) {\n    console.error("Failed:", error);\n  }\n}',
      refused: true,
    },
    {
      name: "a rejection handler handed to catch",
      file: "src/shell/x.ts",
      code: 'export function f(g: () => Promise<void>) {\n  void g().catch((error: unknown) => console.error("Failed:", error));\n}',
      refused: true,
    },
    {
      name: "a rejection handler handed to then",
      file: "src/pages/settings/x.ts",
      code: 'import { notify } from "../../components/notifications";\nexport function f(g: () => Promise<void>) {\n  void g().then(() => undefined, () => notify.error("Failed"));\n}',
      refused: true,
    },
    {
      name: "a saver's failure listener that logs and notifies by hand",
      file: "src/pages/project/idea/x.ts",
      code: 'import { notify } from "../../../components/notifications";\nexport const failed = (error: unknown) => {\n  console.error("Failed to save:", error);\n  notify.error("Failed to save");\n};',
      refused: true,
    },
    {
      name: "a catch clause that hands the failure to reportFailure",
      file: "src/pages/dashboard/x.ts",
      code: 'import { reportFailure } from "../../components/call-or-report";\nexport async function f(g: () => Promise<void>) {\n  try {\n    await g();\n  } catch (error) {\n    reportFailure(error, { failure: "Failed" });\n  }\n}',
      refused: false,
    },
    {
      name: "a notice for input the writer must mend, outside any failure",
      file: "src/pages/project/timeline/x.ts",
      code: 'import { notify } from "../../../components/notifications";\nexport const f = (title: string) => {\n  if (title === "") notify.error("Title is required");\n};',
      refused: false,
    },
    {
      name: "lib/ logging a failure it swallows",
      file: "src/lib/outline/x.ts",
      code: 'export async function f(g: () => Promise<void>) {\n  try {\n    await g();\n  } catch (error) {\n    console.error("Failed:", error);\n  }\n}',
      refused: false,
    },
    {
      name: "the failure path itself",
      file: "src/components/call-or-report.ts",
      code: 'import { notify } from "./notifications";\nexport async function f(g: () => Promise<void>) {\n  try {\n    await g();\n  } catch (error) {\n    console.error("Failed:", error);\n    notify.error("Failed");\n  }\n}',
      refused: false,
    },
  ];

  test.each(cases)("$name", async ({ file, code, refused }) => {
    expect((await byHand(file, code)).length > 0).toBe(refused);
  });
});
