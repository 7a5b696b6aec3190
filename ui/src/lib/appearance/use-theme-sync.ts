import { useEffect } from "react";
import { applyTheme, onSystemThemeChange, readStoredTheme } from "./theme";

/** Applies the stored theme and follows the system's preference while the choice is "system". */
export function useThemeSync(): void {
  useEffect(() => {
    applyTheme(readStoredTheme());
    return onSystemThemeChange(() => {
      if (readStoredTheme() === "system") applyTheme("system");
    });
  }, []);
}
