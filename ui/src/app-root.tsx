import { lazy, Suspense, useEffect, useState } from "react";
import { invoke } from "./lib/host";

// Pages load on demand: their code is fetched the first time they are shown.
const SettingsPage = lazy(() => import("./pages/settings"));

export function AppRoot() {
  const [version, setVersion] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [showSettings, setShowSettings] = useState(false);

  useEffect(() => {
    invoke<string>("frame/app_version").then(setVersion, (e) => setError(String(e)));
  }, []);

  if (error) return <p role="alert">{error}</p>;
  if (version === null) return <p>Loading...</p>;
  return (
    <main className="min-h-screen bg-background text-foreground p-8">
      <h1 className="text-2xl font-semibold" data-testid="app-title">
        Tallowind {version}
      </h1>
      <button className="mt-4 underline" onClick={() => setShowSettings(true)}>
        Settings
      </button>
      {showSettings && (
        <Suspense fallback={<p>Loading...</p>}>
          <SettingsPage />
        </Suspense>
      )}
    </main>
  );
}
