import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installMatchMedia } from "../../test/match-media";
import { applyTheme, readStoredTheme, THEME_STORAGE_KEY } from "./theme";
import { useTheme } from "./use-theme";
import { useThemeSync } from "./use-theme-sync";

const isDark = () => document.documentElement.classList.contains("dark");

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
});
afterEach(() => vi.restoreAllMocks());

describe("readStoredTheme and applyTheme", () => {
  test.each([
    ["no entry", null, false, "system", false],
    ["empty entry", "", true, "system", true],
    ["dark", "dark", false, "dark", true],
    ["light under a dark system", "light", true, "light", false],
    ["system under a dark system", "system", true, "system", true],
    ["an unknown text is light", "sepia", true, "sepia", false],
  ])("%s", (_name, stored, systemDark, choice, dark) => {
    installMatchMedia(systemDark);
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(readStoredTheme()).toBe(choice);
    applyTheme(readStoredTheme());
    expect(isDark()).toBe(dark);
  });

  test("storage that cannot be read counts as system", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(readStoredTheme()).toBe("system");
  });
});

describe("useThemeSync", () => {
  test("follows the system only while the stored choice is system", () => {
    const media = installMatchMedia(false);
    localStorage.setItem(THEME_STORAGE_KEY, "system");
    const { unmount } = renderHook(() => useThemeSync());
    expect(isDark()).toBe(false);
    act(() => media.setDark(true));
    expect(isDark()).toBe(true);

    localStorage.setItem(THEME_STORAGE_KEY, "light");
    document.documentElement.classList.remove("dark");
    act(() => media.setDark(false));
    act(() => media.setDark(true));
    expect(isDark()).toBe(false);

    unmount();
    expect(media.listenerCount()).toBe(0);
  });
});

describe("useTheme", () => {
  test("writes the entry on mount even when it was absent", () => {
    installMatchMedia(true);
    const { result } = renderHook(() => useTheme());
    expect(result.current.theme).toBe("system");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("system");
    expect(isDark()).toBe(true);
  });

  test("setting a choice applies and stores it, and stops following the system", () => {
    const media = installMatchMedia(true);
    const { result } = renderHook(() => useTheme());
    act(() => result.current.setTheme("light"));
    expect(isDark()).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    act(() => media.setDark(false));
    act(() => media.setDark(true));
    expect(isDark()).toBe(false);
    act(() => result.current.setTheme("system"));
    expect(isDark()).toBe(true);
    act(() => media.setDark(false));
    expect(isDark()).toBe(false);
  });

  test("storage that throws on read and write leaves the theme working", () => {
    installMatchMedia(true);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    const { result } = renderHook(() => useTheme());
    expect(result.current.theme).toBe("system");
    expect(isDark()).toBe(true);
    act(() => result.current.setTheme("light"));
    expect(isDark()).toBe(false);
  });
});
