// The app frame around every page: a sidebar and the main area. This is the frame's first form;
// the full sidebar (model-server status, update check, theme menu) is built on top of it.
import { BookOpen, Keyboard, LayoutDashboard, Monitor, Moon, Settings, Sun } from "lucide-react";
import { Suspense, useMemo, useState } from "react";
import { NavLink, Outlet } from "react-router";
import { focusRingClass } from "../lib/a11y";
import { joinClassNames } from "../lib/join-class-names";
import { modifierLabel } from "../lib/modifier-label";
import type { ThemeChoice } from "../lib/theme";
import { useShortcuts } from "../lib/use-shortcuts";
import { useTheme } from "../lib/use-theme";
import { RouteLoadingFallback } from "./route-loading-fallback";
import { ShortcutsDialog } from "./shortcuts-dialog";

const NAV = [
  { to: "/", label: "Dashboard", icon: LayoutDashboard, end: true },
  { to: "/guide", label: "User Guide", icon: BookOpen, end: false },
  { to: "/settings", label: "Settings", icon: Settings, end: false },
];

const THEMES: { choice: ThemeChoice; label: string; icon: typeof Sun }[] = [
  { choice: "light", label: "Light", icon: Sun },
  { choice: "dark", label: "Dark", icon: Moon },
  { choice: "system", label: "System", icon: Monitor },
];

const itemClass = (active: boolean) =>
  joinClassNames(
    "flex items-center gap-2 rounded-md px-3 py-2 text-sm transition-colors hover:bg-sidebar-accent/60",
    focusRingClass,
    active && "bg-sidebar-accent font-medium text-sidebar-accent-foreground",
  );

export function AppLayout() {
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const { theme, setTheme } = useTheme();
  const bindings = useMemo(() => ({ "ctrl+?": () => setShortcutsOpen(true) }), []);
  useShortcuts(bindings);

  return (
    <div className="flex h-screen bg-background text-foreground" data-testid="app-frame">
      <aside className="flex w-56 shrink-0 flex-col gap-4 border-r border-sidebar-border bg-sidebar-background p-3">
        <div className="flex items-center gap-2 px-2 py-1">
          <div className="h-7 w-7 rounded-md bg-gradient-to-br from-primary to-hero-to" aria-hidden="true" />
          <span className="text-base font-semibold">Tallowind</span>
        </div>
        <nav className="flex flex-col gap-1" aria-label="Main">
          {NAV.map(({ to, label, icon: Icon, end }) => (
            <NavLink key={to} to={to} end={end} className={({ isActive }) => itemClass(isActive)}>
              <Icon className="h-4 w-4" aria-hidden="true" />
              {label}
            </NavLink>
          ))}
        </nav>
        <div className="mt-auto flex flex-col gap-2">
          <div role="group" aria-label="Theme" className="flex gap-1">
            {THEMES.map(({ choice, label, icon: Icon }) => (
              <button
                key={choice}
                type="button"
                aria-label={label}
                aria-pressed={theme === choice}
                onClick={() => setTheme(choice)}
                className={joinClassNames(itemClass(theme === choice), "flex-1 justify-center px-0")}
              >
                <Icon className="h-4 w-4" aria-hidden="true" />
              </button>
            ))}
          </div>
          <button
            type="button"
            title={`Shortcuts (${modifierLabel}+?)`}
            className={itemClass(false)}
            onClick={() => setShortcutsOpen(true)}
          >
            <Keyboard className="h-4 w-4" aria-hidden="true" />
            Shortcuts
          </button>
        </div>
      </aside>
      <main className="scrollbar-thin flex-1 overflow-auto">
        <Suspense fallback={<RouteLoadingFallback />}>
          <Outlet />
        </Suspense>
      </main>
      <ShortcutsDialog open={shortcutsOpen} onOpenChange={setShortcutsOpen} />
    </div>
  );
}
