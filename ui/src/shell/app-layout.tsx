// The app frame around every page: the sidebar and, beside it, the main area that shows the page of
// the current address and scrolls on its own.
import { Suspense } from "react";
import { Outlet } from "react-router";
import { AppSidebar } from "./sidebar/app-sidebar";
import { RouteLoadingFallback } from "./route-loading-fallback";

export function AppLayout() {
  return (
    <div className="flex h-screen overflow-hidden bg-background text-foreground" data-testid="app-frame">
      <AppSidebar />
      <main className="scrollbar-thin min-w-0 flex-1 overflow-auto">
        <Suspense fallback={<RouteLoadingFallback />}>
          <Outlet />
        </Suspense>
      </main>
    </div>
  );
}
