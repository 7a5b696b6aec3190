// The dialog "Software Update": checks for a newer version, shows its notes, downloads and installs
// it with a progress bar, and offers to restart.
import { CircleAlert, CircleCheck, Download, LoaderCircle, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { restartApp } from "../../core/frame/restart";
import { followInstall, installUpdate, runningInstall } from "./update-install";
import { checkForUpdate } from "../../core/frame/updater";
import { reportFailure } from "../../components/call-or-report";
import { Button } from "../../components/ui/button";
import { Dialog, useDialogWaits } from "../../components/ui/dialog";

export type UpdateState =
  | { status: "idle" }
  | { status: "checking" }
  | { status: "available"; version: string; body: string | null }
  | { status: "up-to-date" }
  | { status: "downloading"; progress: number }
  | { status: "ready" }
  | { status: "error"; message: string };

const DESCRIPTION: Record<UpdateState["status"], (s: UpdateState) => string> = {
  idle: () => "Check for available updates.",
  checking: () => "Checking for updates...",
  "up-to-date": () => "You're up to date.",
  available: (s) => `Version ${(s as { version: string }).version} is available.`,
  downloading: () => "Downloading update...",
  ready: () => "Update installed. Restart to apply.",
  error: () => "Something went wrong.",
};

/** An error raised in the page gives its message; the facility's plain texts give `fallback`. */
function pageErrorMessage(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}

/** A download failure: the facility's own text (it says what to do), else `fallback`. */
function installErrorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" && error.trim() !== "" ? error : "Download failed";
}

export interface UpdateDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Opened by the automatic check rather than by the writer: it leaves a text field its focus. */
  opensByItself?: boolean;
}

export function UpdateDialog({ open, onOpenChange, opensByItself = false }: UpdateDialogProps) {
  const [state, setState] = useState<UpdateState>({ status: "idle" });
  // Outcomes arriving after the frame has gone are dropped.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const set = useCallback((next: UpdateState) => {
    if (mounted.current) setState(next);
  }, []);

  const check = useCallback(async () => {
    set({ status: "checking" });
    try {
      const update = await checkForUpdate();
      set(update ? { status: "available", version: update.version, body: update.body ?? null } : { status: "up-to-date" });
    } catch (error) {
      reportFailure(error, { failure: "Update check failed", quiet: true });
      set({ status: "error", message: pageErrorMessage(error, "Update check failed") });
    }
  }, [set]);

  // Shows an install under way until it ends.
  const follow = useCallback(
    async (promise: Promise<void>, progress: number) => {
      set({ status: "downloading", progress });
      const stop = followInstall((percent) => set({ status: "downloading", progress: percent }));
      try {
        await promise;
        set({ status: "ready" });
      } catch (error) {
        set({ status: "error", message: installErrorMessage(error) });
      } finally {
        stop();
      }
    },
    [set],
  );

  const download = useCallback(async () => {
    set({ status: "downloading", progress: 0 });
    try {
      // The offer may have changed since it was shown: ask again.
      const update = await checkForUpdate();
      if (!update) {
        set({ status: "up-to-date" });
        return;
      }
      await installUpdate(update, (percent) => set({ status: "downloading", progress: percent }));
      set({ status: "ready" });
    } catch (error) {
      set({ status: "error", message: installErrorMessage(error) });
    }
  }, [set]);

  const restart = useCallback(async () => {
    try {
      await restartApp();
    } catch (error) {
      set({ status: "error", message: installErrorMessage(error) });
    }
  }, [set]);

  useEffect(() => {
    if (open && state.status === "idle") {
      // Reopened while an install runs: show it rather than start anything.
      const install = runningInstall();
      if (install) void follow(install.promise, install.progress);
      else void check();
    } else if (!open && state.status !== "idle") {
      setState({ status: "idle" });
    }
    // Only a change of the open flag starts or resets anything.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- state, check and follow are read as of that change
  }, [open]);

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Software Update"
      description={DESCRIPTION[state.status](state)}
      className="max-w-[28rem]"
      opensByItself={opensByItself}
    >
      <UpdateBody state={state} onDownload={download} onRestart={restart} onRetry={check} />
    </Dialog>
  );
}

interface UpdateBodyProps {
  state: UpdateState;
  onDownload: () => void;
  onRestart: () => void;
  onRetry: () => void;
}

function UpdateBody({ state, onDownload, onRestart, onRetry }: UpdateBodyProps) {
  // Each state's main action takes the focus as it appears, unless the dialog opened by itself while
  // the writer typed elsewhere: then Tab or a click takes the writer to it.
  const takesFocus = !useDialogWaits();
  switch (state.status) {
    case "idle":
      return null;
    case "checking":
      return (
        <div className="flex justify-center py-4">
          <LoaderCircle className="h-8 w-8 animate-spin text-muted-foreground" aria-hidden="true" />
        </div>
      );
    case "up-to-date":
      return (
        <div className="flex flex-col items-center gap-2 py-2 text-center">
          <CircleCheck className="h-10 w-10 text-success-strong" aria-hidden="true" />
          <p className="text-sm text-muted-foreground">Tallowind is up to date.</p>
        </div>
      );
    case "available":
      return (
        <div className="flex flex-col gap-4">
          {state.body && state.body.trim() !== "" ? (
            <div className="scrollbar-thin max-h-[10rem] overflow-y-auto rounded-md bg-muted p-3 text-sm" data-testid="release-notes">
              {state.body}
            </div>
          ) : null}
          {/* Takes the focus as it appears (the dialog may have opened while still checking), so
              Enter installs rather than closing the dialog. */}
          <Button className="w-full" autoFocus={takesFocus} onClick={onDownload}>
            <Download className="h-4 w-4" aria-hidden="true" />
            Download and Install v{state.version}
          </Button>
        </div>
      );
    case "downloading":
      return (
        <div className="flex flex-col gap-2">
          <div className="h-2 w-full overflow-hidden rounded-full bg-muted">
            <div
              className="h-full rounded-full bg-primary transition-[width] duration-300"
              style={{ width: `${state.progress}%` }}
              data-testid="update-progress-bar"
            />
          </div>
          <p className="text-center text-sm text-muted-foreground">{state.progress}%</p>
        </div>
      );
    case "ready":
      return (
        <div className="flex flex-col gap-4">
          <div className="flex flex-col items-center gap-2 text-center">
            <CircleCheck className="h-10 w-10 text-success-strong" aria-hidden="true" />
            <p className="text-sm text-muted-foreground">Update installed successfully.</p>
          </div>
          <Button className="w-full" autoFocus={takesFocus} onClick={onRestart}>
            <RefreshCw className="h-4 w-4" aria-hidden="true" />
            Restart Tallowind
          </Button>
        </div>
      );
    case "error":
      return (
        <div className="flex flex-col gap-4">
          <div className="flex flex-col items-center gap-2 text-center">
            <CircleAlert className="h-10 w-10 text-destructive" aria-hidden="true" />
            <p className="text-sm text-muted-foreground">{state.message}</p>
          </div>
          <Button variant="outline" className="w-full" autoFocus={takesFocus} onClick={onRetry}>
            <RefreshCw className="h-4 w-4" aria-hidden="true" />
            Try Again
          </Button>
        </div>
      );
  }
}
