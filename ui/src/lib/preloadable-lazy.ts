// A lazily loaded component whose code can be fetched ahead of its first showing. React shows the
// nearest fallback for a lazy component until its import settles and then holds the content back
// for a moment; once fetched ahead, the component is handed over at once and nothing waits.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";

type Loaded<P> = { default: ComponentType<P> };

export interface PreloadableLazy<P> {
  Component: LazyExoticComponent<ComponentType<P>>;
  /** Starts fetching the code (once; a failed fetch may be tried again). */
  preload: () => Promise<Loaded<P>>;
}

export function preloadableLazy<P>(load: () => Promise<Loaded<P>>): PreloadableLazy<P> {
  let loaded: Loaded<P> | null = null;
  let pending: Promise<Loaded<P>> | null = null;
  const preload = () =>
    (pending ??= load().then(
      (module) => (loaded = module),
      (error: unknown) => {
        pending = null;
        throw error;
      },
    ));
  // A thenable that calls back at once: React takes the component without suspending.
  const Component = lazy(() => {
    const ready = loaded;
    if (!ready) return preload();
    const settled = { then: (fulfil: (module: Loaded<P>) => void) => fulfil(ready) };
    return settled as unknown as Promise<Loaded<P>>;
  });
  return { Component, preload };
}
