// The app frame around every page: the sidebar and, beside it, the main area that shows the page of
// the current address and scrolls on its own.
import { Suspense } from "react";
import { Outlet, useLocation } from "react-router";
import { AppSidebar } from "./sidebar/app-sidebar";
import { RouteLoadingFallback } from "../components/route-loading-fallback";

/** The first step of a path ("project", "guide", ...; "" for the dashboard): one page's addresses share it. */
export function pageOfPath(pathname: string): string {
  return pathname.split("/")[1] ?? "";
}

export function AppLayout() {
  // Navigations run as transitions, which would keep the old page on screen while the next one's
  // code loads. A boundary of its own per page shows the loading status at once instead; moving
  // within one page (another project, another legal text) keeps it.
  const page = pageOfPath(useLocation().pathname);
  return (
    <div className="flex h-screen overflow-hidden bg-background text-foreground" data-testid="app-frame">
      <AppSidebar />
      <main className="scrollbar-thin min-w-0 flex-1 overflow-auto">
        <Suspense key={page} fallback={<RouteLoadingFallback />}>
          <Outlet />
        </Suspense>
      </main>
    </div>
  );
}
