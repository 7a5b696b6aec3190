/** The full-window screen shown until the start sequence has read the settings and fonts. */
export function LoadingScreen() {
  return (
    <div className="flex min-h-screen items-center justify-center bg-background">
      <p role="status" className="animate-pulse text-muted-foreground">
        Loading...
      </p>
    </div>
  );
}
