import { LoaderCircle } from "lucide-react";

/** Shown in the main area while a page's code is being fetched. */
export function RouteLoadingFallback() {
  return (
    <div role="status" className="flex h-full min-h-[50vh] items-center justify-center gap-2 text-muted-foreground">
      <LoaderCircle className="h-5 w-5 animate-spin" aria-hidden="true" />
      <span>Loading...</span>
    </div>
  );
}
