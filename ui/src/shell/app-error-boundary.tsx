import { TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../components/ui/button";

const TEXTS = {
  title: "Something went wrong",
  body: "An unexpected error occurred. Your data has been saved — try reloading or returning to the dashboard.",
  dashboard: "Go to Dashboard",
  reload: "Reload",
  details: " error details",
};

interface State {
  hasError: boolean;
  error: unknown;
  showDetails: boolean;
}

/** The message and stack trace of a thrown value; empty for a value that has neither. */
export function errorDetails(error: unknown): string {
  if (error === null || typeof error !== "object") return "";
  const { message, stack } = error as { message?: unknown; stack?: unknown };
  const text = typeof message === "string" ? message : "";
  return typeof stack === "string" && stack ? `${text}\n\n${stack}` : text;
}

/**
 * Catches any error thrown while the route tree is drawn (a page whose code cannot be fetched
 * included) and shows a card with a way back. It has no reset: only a fresh load leaves it.
 */
export class AppErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { hasError: false, error: null, showDetails: false };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("Error boundary caught:", error, info.componentStack);
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    const { error, showDetails } = this.state;
    return (
      <div className="flex min-h-screen items-center justify-center p-8">
        <div role="alert" className="w-full max-w-[32rem] rounded-lg border bg-card text-card-foreground shadow-sm">
          <div className="flex flex-col items-center gap-3 p-6 text-center">
            <div className="rounded-full bg-destructive/10 p-3">
              <TriangleAlert className="h-8 w-8 text-destructive" aria-hidden="true" />
            </div>
            <h2 className="text-[1.25rem] font-semibold">{TEXTS.title}</h2>
          </div>
          <div className="flex flex-col gap-4 px-6 pb-6">
            <p className="text-center text-sm text-muted-foreground">{TEXTS.body}</p>
            <div className="flex justify-center gap-2">
              <Button variant="outline" onClick={() => window.location.replace(`${window.location.origin}/`)}>
                {TEXTS.dashboard}
              </Button>
              <Button onClick={() => window.location.reload()}>{TEXTS.reload}</Button>
            </div>
            {error ? (
              <>
                <button
                  type="button"
                  className="text-xs text-muted-foreground hover:underline"
                  aria-expanded={showDetails}
                  onClick={() => this.setState({ showDetails: !showDetails })}
                >
                  {showDetails ? "Hide" : "Show"}
                  {TEXTS.details}
                </button>
                {showDetails ? (
                  <pre className="max-h-[10rem] overflow-auto rounded-md bg-muted p-3 text-xs whitespace-pre-wrap">
                    {errorDetails(error)}
                  </pre>
                ) : null}
              </>
            ) : null}
          </div>
        </div>
      </div>
    );
  }
}
