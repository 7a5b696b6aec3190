import { TriangleAlert } from "lucide-react";
import { Button } from "../components/ui/button";

/** Shown instead of the interface when the settings could not be read at start. */
export function StartFailure({ message }: { message: string }) {
  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-8">
      <div role="alert" className="flex w-full max-w-[32rem] flex-col items-center gap-4 rounded-lg border bg-card p-6 text-center text-card-foreground shadow-sm">
        <div className="rounded-full bg-destructive/10 p-3">
          <TriangleAlert className="h-8 w-8 text-destructive" aria-hidden="true" />
        </div>
        <h2 className="text-[1.25rem] font-semibold">Tallowind could not start</h2>
        <p className="text-sm break-words text-muted-foreground" data-testid="start-error">
          {message}
        </p>
        <Button onClick={() => window.location.reload()}>Reload</Button>
      </div>
    </div>
  );
}
