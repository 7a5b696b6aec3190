// The interface's side of the application menu: each "menu-action" id becomes a navigation, one of
// the frame's dialogs or a prepared mail message.
import { useEffect } from "react";
import { useLocation, useNavigate } from "react-router";
import { reportFailure } from "../../components/call-or-report";
import { onMenuAction } from "../../core/frame/menu-actions";
import { CONTACT_ADDRESS, reportAiResponse, reportProblem } from "../../lib/problem-reports";
import { NEW_PROJECT_REQUEST } from "../../pages/dashboard/new-project-request";

export interface MenuActionHandlers {
  onNewProject?: () => void;
  onShortcuts?: () => void;
  onCheckUpdates?: () => void;
}

export interface MenuActionDeps {
  navigate: (path: string, options?: { state?: unknown; replace?: boolean }) => void;
  /** The path of the page shown now. */
  pathname: string;
  handlers: MenuActionHandlers;
  reportProblem: () => Promise<void>;
  reportAiResponse: (where: string) => Promise<void>;
}

export const MAIL_FAILED = `Couldn't open your mail program. You can write to ${CONTACT_ADDRESS}.`;

function report(start: () => Promise<void>): void {
  start().catch((error: unknown) => reportFailure(error, { failure: "Problem report failed", notice: MAIL_FAILED }));
}

/** Routes one menu item id; ids that name no item are ignored. */
export function routeMenuAction(id: unknown, { navigate, pathname, handlers, ...reports }: MenuActionDeps): void {
  switch (id) {
    case "new_project":
      if (handlers.onNewProject) handlers.onNewProject();
      // The dashboard opens its New Project dialog when shown with this request. From a book it is
      // an ordinary leaving, so the book's tabs send what waits; on the dashboard the entry is
      // replaced rather than doubled.
      else navigate("/", { state: NEW_PROJECT_REQUEST, replace: pathname === "/" });
      break;
    case "settings":
    case "about":
      navigate("/settings");
      break;
    case "user_guide":
      navigate("/guide");
      break;
    case "shortcuts":
      handlers.onShortcuts?.();
      break;
    case "report_bug":
      report(() => reports.reportProblem());
      break;
    case "report_ai":
      report(() => reports.reportAiResponse("Reported from the Help menu"));
      break;
    case "terms":
      navigate("/legal/terms");
      break;
    case "privacy":
      navigate("/legal/privacy");
      break;
    case "check_updates":
      handlers.onCheckUpdates?.();
      break;
    default:
      break;
  }
}

/** Listens to the menu's "menu-action" events while the calling component is shown. */
export function useMenuActions(handlers: MenuActionHandlers): void {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  useEffect(() => {
    let active = true;
    let stop: (() => void) | null = null;
    const deps: MenuActionDeps = {
      navigate: (path, options) => navigate(path, options),
      pathname,
      handlers,
      reportProblem,
      reportAiResponse: (where) => reportAiResponse(where),
    };
    void onMenuAction((id) => routeMenuAction(id, deps)).then((unlisten) => {
      // Gone before the subscription was in place: end it at once.
      if (active) stop = unlisten;
      else unlisten();
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [navigate, pathname, handlers]);
}
