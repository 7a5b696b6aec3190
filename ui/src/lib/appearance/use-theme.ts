import { useCallback, useEffect, useState } from "react";
import { applyTheme, onSystemThemeChange, readStoredTheme, storeTheme, type ThemeChoice } from "./theme";

export interface ThemeState {
  theme: ThemeChoice;
  setTheme: (choice: ThemeChoice) => void;
}

// The guarded read: storage that throws counts as "system" instead of failing the frame. Any other
// stored text is kept as it is and shows light, like the start-up script does.
function initialChoice(): ThemeChoice {
  return readStoredTheme() as ThemeChoice;
}

/** The theme menu's state: the current choice, applied and stored whenever it is set. */
export function useTheme(): ThemeState {
  const [theme, setThemeState] = useState<ThemeChoice>(initialChoice);

  useEffect(() => {
    applyTheme(theme);
    storeTheme(theme);
    if (theme !== "system") return undefined;
    return onSystemThemeChange(() => applyTheme("system"));
  }, [theme]);

  const setTheme = useCallback((choice: ThemeChoice) => setThemeState(choice), []);
  return { theme, setTheme };
}
