import { LoaderCircle } from "lucide-react";

/** Shown in the main area while a page's code is being fetched; the sidebar stays usable. */
export function RouteLoadingFallback() {
  return (
    <div role="status" className="flex h-full min-h-[10rem] items-center justify-center gap-2">
      <LoaderCircle className="h-4 w-4 animate-spin text-muted-foreground" aria-hidden="true" />
      <span className="text-sm text-muted-foreground">Loading...</span>
    </div>
  );
}
