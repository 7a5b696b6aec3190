// The interface's lint: the recommended rules of ESLint, typescript-eslint and the React hooks, and
// the boundaries of the source tree (see docs/ARCHITECTURE.md):
// - only core/ reaches the transport;
// - Radix only through components/ui, the notice library only through components/notifications;
// - a workspace tab (pages/project/<tab>/) never imports another tab;
// - pages never import the shell (the shell routes to pages; what both need lives below them);
// - transfer/ (imports and exports) imports no screen, and components/ imports neither;
// - a failure is logged and shown in one place, components/call-or-report.ts.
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
const transferRoot = resolve(here, "src", "transfer");
const componentsRoot = resolve(here, "src", "components");
// Below components/, where the failure path lives: these may log a failure they swallow, never show it.
const logOnlyRoots = [resolve(here, "src", "lib"), resolve(here, "src", "core")];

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

/**
 * A rule that keeps the files under `root` below `above`: none of them imports a file inside one
 * of those folders, statically or on demand.
 */
function below(root, above, description, message) {
  return {
    meta: { type: "problem", docs: { description }, messages: { above: message }, schema: [] },
    create(context) {
      const file = context.physicalFilename ?? context.filename;
      if (!inside(root, file)) return {};
      return everyRelativeImport(file, (node, target) => {
        if (above.some((folder) => target === folder || inside(folder, target))) context.report({ node: node.source, messageId: "above" });
      });
    },
  };
}

const pagesBelowShell = below(
  pagesRoot,
  [shellRoot],
  "Pages never import the shell: the shell routes to them, so the tie would run both ways.",
  "A page imports the shell; move what both need below them (lib/, hooks/ or components/).",
);

const transferBelowScreens = below(
  transferRoot,
  [pagesRoot, shellRoot],
  "Imports and exports never import a screen: the Exports tab and the import dialog use them.",
  "transfer/ imports a screen (pages/ or shell/); pass what it needs in, or move it below.",
);

const componentsBelowTransfer = below(
  componentsRoot,
  [transferRoot, pagesRoot, shellRoot],
  "Shared components never import imports, exports or screens: transfer/ and the screens use them.",
  "components/ imports transfer/, pages/ or shell/; a part that needs them belongs to its screen.",
);

/** Whether `node` is a call of `object.property(...)`, e.g. notify.error(...). */
const callsMember = (node, object, property) =>
  node.callee.type === "MemberExpression" &&
  !node.callee.computed &&
  node.callee.object.type === "Identifier" &&
  node.callee.object.name === object &&
  node.callee.property.name === property;

const isFunction = (node) =>
  node.type === "FunctionDeclaration" || node.type === "FunctionExpression" || node.type === "ArrowFunctionExpression";

/** Whether `fn` is handed to a promise as what runs on rejection: `.catch(fn)` or `.then(_, fn)`. */
function isRejectionHandler(fn) {
  const call = fn.parent;
  if (call?.type !== "CallExpression" || call.callee.type !== "MemberExpression" || call.callee.computed) return false;
  const name = call.callee.property.name;
  return (name === "catch" && call.arguments[0] === fn) || (name === "then" && call.arguments[1] === fn);
}

/** Whether `node` runs because something failed: inside a catch clause or a rejection handler. */
function handlesFailure(node) {
  for (let at = node.parent; at; at = at.parent) {
    if (at.type === "CatchClause") return true;
    if (isFunction(at)) return isRejectionHandler(at);
  }
  return false;
}

const oneFailurePath = {
  meta: {
    type: "problem",
    docs: { description: "A failure is logged and shown through callOrReport or reportFailure, never by hand." },
    messages: {
      byHand:
        "A failure reported by hand: use callOrReport for a command, else reportFailure (components/call-or-report), with quiet for a failure that is only logged.",
    },
    schema: [],
  },
  create(context) {
    const file = context.physicalFilename ?? context.filename;
    const logOnly = logOnlyRoots.some((root) => inside(root, file));
    // Per function: whether it logs with console.error, and its notify.error calls (the hand-written pair).
    const functions = [];
    return {
      ":function"() {
        functions.push({ logs: false, notices: [] });
      },
      ":function:exit"() {
        const { logs, notices } = functions.pop();
        if (logs) for (const node of notices) context.report({ node, messageId: "byHand" });
      },
      CallExpression(node) {
        const log = callsMember(node, "console", "error");
        const notice = callsMember(node, "notify", "error");
        if (!log && !notice) return;
        if (handlesFailure(node)) {
          if (!(log && logOnly)) context.report({ node, messageId: "byHand" });
          return;
        }
        const current = functions.at(-1);
        if (!current) return;
        if (log) current.logs = true;
        else current.notices.push(node);
      },
    };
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
    plugins: {
      "react-hooks": reactHooks,
      house: {
        rules: {
          "tab-isolation": tabIsolation,
          "pages-below-shell": pagesBelowShell,
          "transfer-below-screens": transferBelowScreens,
          "components-below-transfer": componentsBelowTransfer,
          "one-failure-path": oneFailurePath,
        },
      },
    },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "house/tab-isolation": "error",
      "house/pages-below-shell": "error",
      "house/transfer-below-screens": "error",
      "house/components-below-transfer": "error",
      "house/one-failure-path": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "no-restricted-imports": restrict(transport, radix, notices),
    },
  },
  { files: ["src/core/**"], rules: { "no-restricted-imports": restrict(radix, notices) } },
  // The failure path itself logs and notifies.
  { files: ["src/components/call-or-report.ts"], rules: { "house/one-failure-path": "off" } },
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
