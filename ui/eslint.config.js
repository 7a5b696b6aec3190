// The interface's lint: the recommended rules of ESLint, typescript-eslint and the React hooks, and
// the boundaries of the source tree (see docs/ARCHITECTURE.md):
// - only core/ reaches the transport;
// - Radix only through components/ui, the notice library only through components/notifications;
// - a workspace tab (pages/project/<tab>/) never imports another tab;
// - pages never import the shell (the shell routes to pages; what both need lives below them).
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import { dirname, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import tseslint from "typescript-eslint";

const here = dirname(fileURLToPath(import.meta.url));
const tabsRoot = resolve(here, "src", "pages", "project");
const pagesRoot = resolve(here, "src", "pages");
const shellRoot = resolve(here, "src", "shell");

/** Whether `file` lies inside `folder`. */
const inside = (folder, file) => {
  const path = relative(folder, resolve(file));
  return path !== "" && !path.startsWith("..") && resolve(folder, path) === resolve(file);
};

/** The tab a file under pages/project/<tab>/ belongs to, or null for any other file. */
function tabOf(file) {
  const path = relative(tabsRoot, file);
  if (path.startsWith("..") || path === "" || resolve(tabsRoot, path) !== resolve(file)) return null;
  const parts = path.split(sep);
  return parts.length > 1 ? parts[0] : null;
}

/**
 * Visitors that hand `onTarget` every relative import of `file` (static, re-export and on demand)
 * with the path it resolves to.
 */
function everyRelativeImport(file, onTarget) {
  const check = (node) => {
    const importPath = node?.source?.value;
    if (typeof importPath !== "string" || !importPath.startsWith(".")) return;
    onTarget(node, resolve(dirname(file), importPath));
  };
  return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check, ImportExpression: check };
}

const tabIsolation = {
  meta: {
    type: "problem",
    docs: { description: "A workspace tab imports no other tab; what two tabs share lives outside both." },
    messages: {
      otherTab: "The {{tab}} tab imports the {{other}} tab; move what both need out of the tabs.",
    },
    schema: [],
  },
  create(context) {
    const file = context.physicalFilename ?? context.filename;
    const tab = tabOf(file);
    if (!tab) return {};
    return everyRelativeImport(file, (node, target) => {
      const other = tabOf(target);
      if (other && other !== tab) context.report({ node: node.source, messageId: "otherTab", data: { tab, other } });
    });
  },
};

const pagesBelowShell = {
  meta: {
    type: "problem",
    docs: { description: "Pages never import the shell: the shell routes to them, so the tie would run both ways." },
    messages: {
      shell: "A page imports the shell; move what both need below them (lib/, hooks/ or components/).",
    },
    schema: [],
  },
  create(context) {
    const file = context.physicalFilename ?? context.filename;
    if (!inside(pagesRoot, file)) return {};
    return everyRelativeImport(file, (node, target) => {
      if (target === shellRoot || inside(shellRoot, target)) context.report({ node: node.source, messageId: "shell" });
    });
  },
};

const transport = {
  group: ["**/core/transport", "**/core/transport.ts"],
  message: "Only core/ reaches the transport: call the core through core/commands (callCommand) or core/frame.",
};
const radix = {
  group: ["@radix-ui/*"],
  message: "Radix is used through the primitives in components/ui.",
};
const notices = {
  group: ["sonner"],
  message: "Notices go through components/notifications (notify, NotificationArea).",
};

/** `no-restricted-imports` for the files of one area: every boundary but the ones it owns. */
const restrict = (...patterns) => ["error", { patterns }];

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "e2e/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks, house: { rules: { "tab-isolation": tabIsolation, "pages-below-shell": pagesBelowShell } } },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "house/tab-isolation": "error",
      "house/pages-below-shell": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "no-restricted-imports": restrict(transport, radix, notices),
    },
  },
  { files: ["src/core/**"], rules: { "no-restricted-imports": restrict(radix, notices) } },
  { files: ["src/components/ui/**"], rules: { "no-restricted-imports": restrict(transport, notices) } },
  { files: ["src/components/notifications.tsx"], rules: { "no-restricted-imports": restrict(transport, radix) } },
  {
    // Tests stand a scripted core in for the transport and may reach it directly.
    files: ["src/**/*.test.{ts,tsx}", "src/test/**"],
    rules: { "no-restricted-imports": restrict(radix, notices) },
  },
  // The type checks of core/ name values only to read their types.
  { files: ["src/**/*.test-d.ts"], rules: { "@typescript-eslint/no-unused-vars": "off" } },
  {
    // Plain scripts the page loads before the interface, written for any engine.
    files: ["public/**/*.js"],
    languageOptions: { globals: globals.browser, sourceType: "script" },
    rules: { "@typescript-eslint/no-unused-vars": ["error", { caughtErrors: "none" }] },
  },
  { files: ["*.config.{js,ts}"], languageOptions: { globals: globals.node } },
  // Benchmark scripts run in node and hand functions to the page.
  { files: ["bench/**/*.mjs"], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
  // Page scripts of the benchmarks: one expression each, evaluated in the page as text.
  {
    files: ["bench/**/*.js"],
    languageOptions: { globals: globals.browser, sourceType: "script" },
    rules: { "@typescript-eslint/no-unused-expressions": "off", "no-unused-expressions": "off" },
  },
);
