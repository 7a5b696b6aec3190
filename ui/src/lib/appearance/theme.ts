// The light and dark appearance: the writer's choice lives in lasting storage under
// "tallowind-theme", and the appearance switches through the one class "dark" on the root element.

export type ThemeChoice = "light" | "dark" | "system";

export const THEME_STORAGE_KEY = "tallowind-theme";
const DARK_QUERY = "(prefers-color-scheme: dark)";

/** "dark" when the system currently prefers a dark colour scheme, else "light". */
export function systemTheme(): "light" | "dark" {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches ? "dark" : "light";
}

/** Sets or removes the class "dark" on the root element for a choice (or any stored text). */
export function applyTheme(choice: string): void {
  const effective = choice === "system" ? systemTheme() : choice;
  document.documentElement.classList.toggle("dark", effective === "dark");
}

/** The stored choice text; "system" when there is none, it is empty, or storage cannot be read. */
export function readStoredTheme(): string {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return stored ? stored : "system";
  } catch {
    return "system";
  }
}

/** Stores a choice; storage that refuses the write leaves the choice for this page only. */
export function storeTheme(choice: ThemeChoice): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, choice);
  } catch {
    // Nothing to keep it in: the class is still applied for this page.
  }
}

/** Calls `onChange` whenever the system's light or dark preference changes; returns the unsubscriber. */
export function onSystemThemeChange(onChange: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(DARK_QUERY);
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
