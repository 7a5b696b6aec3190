// @vitest-environment node
// The lint's import boundaries catch what they are for: each row lints one import as it would
// stand in the named file (the files need not exist).
import { ESLint } from "eslint";
import { beforeAll, describe, expect, test } from "vitest";

const eslint = new ESLint({ cwd: new URL("..", import.meta.url).pathname });

async function boundaryErrors(file: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: file });
  return result.messages
    .filter((m) => m.ruleId === "no-restricted-imports" || m.ruleId?.startsWith("house/"))
    .map((m) => m.ruleId!);
}

describe("import boundaries", () => {
  // Loading the configuration and the TypeScript parser is a one-off cost, paid here.
  beforeAll(async () => {
    await eslint.lintText("", { filePath: "src/x.ts" });
  }, 120_000);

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
