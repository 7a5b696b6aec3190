// The app frame's sidebar: navigation, the model server's live status, the theme menu, the
// shortcuts list, the user guide and the settings. It also owns the shortcuts and update dialogs,
// opened from here, from the keyboard and from the application menu, and makes the one automatic
// update check after the frame is first shown.
import { BookOpen, CircleHelp, Keyboard, LayoutDashboard, PenTool, Settings } from "lucide-react";
import { Suspense, useEffect, useMemo, useState, type ComponentType } from "react";
import { Link, useLocation } from "react-router";
import { focusRingClass } from "../../lib/a11y";
import { normalizeProviderId, providerDisplayName } from "../../ai/providers";
import { peekSettings } from "../../core/settings-cache";
import { joinClassNames } from "../../lib/join-class-names";
import { modifierLabel } from "../../lib/modifier-label";
import { useAiStatus, lastCheckedProviderKind, type AiStatus } from "../../ai/use-ai-status";
import { useMenuActions } from "../menus/use-menu-actions";
import { useShortcuts } from "../../hooks/use-shortcuts";
import { useTheme } from "../../lib/appearance/use-theme";
import { checkForUpdate } from "../../core/frame/updater";
import { ShortcutsDialog } from "./shortcuts-dialog";
import { ThemeMenu } from "./theme-menu";
import { Tooltip, TooltipProvider } from "../../components/ui/tooltip";
import { UpdateDialog } from "../lazy-pages";

export const UPDATE_CHECK_DELAY_MS = 3000;

const STATUS_TEXT: Record<AiStatus, string> = {
  checking: ": Checking...",
  connected: ": Connected",
  disconnected: ": Disconnected",
};

const DOT_CLASS: Record<AiStatus, string> = {
  checking: "bg-muted-foreground/40 animate-pulse",
  connected: "bg-success",
  disconnected: "bg-danger",
};

const itemClass = (active: boolean) =>
  joinClassNames(
    "flex h-10 w-10 shrink-0 items-center justify-center rounded-[var(--radius)] transition-colors hover:bg-accent",
    focusRingClass,
    active && "bg-sidebar-accent text-sidebar-accent-foreground hover:bg-sidebar-accent",
  );

interface SidebarLinkProps {
  to: string;
  label: string;
  tooltip: string;
  icon: ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" }>;
  active: boolean;
}

function SidebarLink({ to, label, tooltip, icon: Icon, active }: SidebarLinkProps) {
  return (
    <Tooltip content={tooltip}>
      <Link to={to} aria-label={label} aria-current={active ? "page" : undefined} className={itemClass(active)}>
        <Icon className="h-5 w-5" aria-hidden="true" />
      </Link>
    </Tooltip>
  );
}

/** The provider's name of the status text: from the cached settings, else from the latest check. */
function statusProviderName(): string {
  const settings = peekSettings();
  const kind = settings ? normalizeProviderId(settings.defaultAiProvider) : (lastCheckedProviderKind() ?? "ollama");
  return providerDisplayName(kind);
}

export function AppSidebar() {
  const { pathname } = useLocation();
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  // How the update dialog was opened, null while closed: by the writer, or by the automatic check.
  const [updateOpening, setUpdateOpening] = useState<"asked" | "by itself" | null>(null);
  const updateOpen = updateOpening !== null;
  const [updateWanted, setUpdateWanted] = useState(false);
  if (updateOpen && !updateWanted) setUpdateWanted(true);
  const { theme, setTheme } = useTheme();
  const status = useAiStatus();
  const statusText = statusProviderName() + STATUS_TEXT[status];

  const bindings = useMemo(() => ({ "ctrl+?": () => setShortcutsOpen(true) }), []);
  useShortcuts(bindings);
  const menuHandlers = useMemo(
    () => ({ onShortcuts: () => setShortcutsOpen(true), onCheckUpdates: () => setUpdateOpening((old) => old ?? "asked") }),
    [],
  );
  useMenuActions(menuHandlers);

  // One automatic check, 3 seconds after the sidebar is first shown.
  useEffect(() => {
    let active = true;
    const timer = window.setTimeout(() => {
      console.info("[updater] checking for updates\u2026");
      checkForUpdate().then(
        (update) => {
          if (!active) return;
          console.info("[updater] result:", update ? `v${update.version} available` : "up to date");
          if (update) setUpdateOpening((old) => old ?? "by itself");
        },
        (error: unknown) => {
          if (active) console.warn("[updater] auto-check failed:", error);
        },
      );
    }, UPDATE_CHECK_DELAY_MS);
    return () => {
      active = false;
      window.clearTimeout(timer);
    };
  }, []);

  const inProject = pathname.startsWith("/project/");

  return (
    <TooltipProvider delayDuration={0}>
      <aside
        aria-label="Tallowind"
        className="flex h-full w-16 shrink-0 flex-col items-center border-r border-sidebar-border bg-sidebar-background py-4"
      >
        <div
          aria-hidden="true"
          className="mb-6 flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br from-primary to-hero-to"
        >
          <PenTool className="h-5 w-5 text-white" />
        </div>
        <div className="mb-4 h-px w-8 shrink-0 bg-sidebar-border" role="separator" />
        <nav aria-label="Main" className="scrollbar-thin flex min-h-0 w-full flex-1 flex-col items-center gap-2 overflow-y-auto">
          <SidebarLink to="/" label="Dashboard" tooltip="Dashboard" icon={LayoutDashboard} active={pathname === "/"} />
          {inProject ? (
            <>
              <div className="my-2 h-px w-8 shrink-0 bg-sidebar-border" role="separator" />
              <SidebarLink to={pathname} label="Current project" tooltip="Current Project" icon={BookOpen} active />
            </>
          ) : null}
        </nav>
        <div className="flex flex-col items-center gap-2">
          <Tooltip content={statusText}>
            <div
              role="img"
              aria-label={statusText}
              tabIndex={0}
              data-status={status}
              className="flex h-6 min-h-[24px] w-6 min-w-[24px] items-center justify-center rounded-full focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
            >
              <span className={joinClassNames("h-2.5 w-2.5 rounded-full transition-colors duration-150", DOT_CLASS[status])} />
            </div>
          </Tooltip>
          <ThemeMenu preference={theme} onChoose={setTheme} buttonClassName={itemClass(false)} />
          <Tooltip content={`Shortcuts (${modifierLabel}+?)`}>
            <button
              type="button"
              aria-label="Keyboard shortcuts"
              className={itemClass(false)}
              onClick={() => setShortcutsOpen(true)}
            >
              <Keyboard className="h-5 w-5" aria-hidden="true" />
            </button>
          </Tooltip>
          <SidebarLink
            to="/guide"
            label="User Guide"
            tooltip="User Guide"
            icon={CircleHelp}
            active={pathname.startsWith("/guide")}
          />
          <SidebarLink
            to="/settings"
            label="Settings"
            tooltip="Settings"
            icon={Settings}
            active={pathname.startsWith("/settings")}
          />
        </div>
      </aside>
      <ShortcutsDialog open={shortcutsOpen} onOpenChange={setShortcutsOpen} />
      {/* Fetched at its first opening, then kept, so a check or install under way survives a close. */}
      {updateWanted ? (
        <Suspense fallback={null}>
          <UpdateDialog
            open={updateOpen}
            onOpenChange={(open) => setUpdateOpening((old) => (open ? (old ?? "asked") : null))}
            opensByItself={updateOpening === "by itself"}
          />
        </Suspense>
      ) : null}
    </TooltipProvider>
  );
}
