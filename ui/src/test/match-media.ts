// A controllable "(prefers-color-scheme: dark)" for tests: jsdom has no matchMedia.
type Listener = (event: { matches: boolean }) => void;

export interface FakeMedia {
  setDark(dark: boolean): void;
  listenerCount(): number;
}

export function installMatchMedia(initiallyDark = false): FakeMedia {
  let dark = initiallyDark;
  const listeners = new Set<Listener>();
  window.matchMedia = ((query: string) => ({
    media: query,
    get matches() {
      return query === "(prefers-color-scheme: dark)" && dark;
    },
    addEventListener: (_: string, l: Listener) => listeners.add(l),
    removeEventListener: (_: string, l: Listener) => listeners.delete(l),
  })) as unknown as typeof window.matchMedia;
  return {
    setDark(next) {
      dark = next;
      for (const l of [...listeners]) l({ matches: next });
    },
    listenerCount: () => listeners.size,
  };
}
