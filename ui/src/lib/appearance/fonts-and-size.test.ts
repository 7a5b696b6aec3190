import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { bytes, FakeFontFace, fakeCore, Failure, installFontSet, type FakeCore } from "../../test/fake-core";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));

const fonts = await import("./custom-fonts");
const editor = await import("./editor-fonts");
const size = await import("./ui-font-size");
const { useRootFontSize } = await import("./use-root-font-size");

const root = document.documentElement;
const editorFont = () => root.style.getPropertyValue("--editor-font");

beforeEach(() => {
  root.removeAttribute("style");
  root.className = "ui-auto";
});
afterEach(() => vi.restoreAllMocks());

describe("family names", () => {
  test.each([
    ["plain", "Merriweather", "Tallowind-Merriweather"],
    ["blanks", "My Font Bold", "Tallowind-My-Font-Bold"],
    ["runs of white space collapse", "My  \t Font", "Tallowind-My-Font"],
  ])("%s", (_name, familyName, family) => {
    expect(fonts.customFontFamily({ fileName: "x.ttf", familyName })).toBe(family);
  });

  test.each([
    ["plain", "Tallowind-A", "'Tallowind-A'"],
    ["a quote", "Tallowind-O'Neil", "'Tallowind-O\\'Neil'"],
    ["a backslash", "Tallowind-A\\B", "'Tallowind-A\\\\B'"],
  ])("quoting %s", (_name, family, quoted) => {
    expect(fonts.cssQuotedFamily(family)).toBe(quoted);
  });

  test("the custom value round-trips through its prefix", () => {
    const value = fonts.customFontValue({ fileName: "O'Neil.ttf", familyName: "O'Neil" });
    expect(value).toBe("custom:O'Neil.ttf");
    expect(fonts.isCustomFontValue(value)).toBe(true);
    expect(fonts.isCustomFontValue("serif")).toBe(false);
    expect(fonts.customFontFileName(value)).toBe("O'Neil.ttf");
  });
});

describe("loadCustomFonts", () => {
  let set: Set<unknown>;
  beforeEach(() => {
    set = installFontSet();
  });

  test("loads the fonts one after another and skips one that is not a font", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const list = [
      { fileName: "a.ttf", familyName: "Alpha" },
      { fileName: "broken.ttf", familyName: "Broken" },
      { fileName: "O'Neil.otf", familyName: "O'Neil" },
    ];
    let inFlight = 0;
    core = fakeCore({
      list_custom_fonts: list,
      get_custom_font_data: async ({ fileName }: Record<string, unknown>) => {
        inFlight += 1;
        expect(inFlight).toBe(1);
        await new Promise((r) => setTimeout(r, 1));
        inFlight -= 1;
        return bytes(fileName === "broken.ttf" ? "bad" : "font");
      },
    });
    await expect(fonts.loadCustomFonts()).resolves.toEqual(list);
    expect(core.calls.map((c) => [c.command, c.args.fileName])).toEqual([
      ["list_custom_fonts", undefined],
      ["get_custom_font_data", "a.ttf"],
      ["get_custom_font_data", "broken.ttf"],
      ["get_custom_font_data", "O'Neil.otf"],
    ]);
    expect([...set].map((f) => (f as FakeFontFace).family)).toEqual(["Tallowind-Alpha", "Tallowind-O'Neil"]);
    expect(warn).toHaveBeenCalledWith("[custom-fonts] Skipping broken.ttf:", expect.any(Error));
  });

  test("a failed listing gives no fonts and a warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    core = fakeCore({ list_custom_fonts: new Failure("Failed to read fonts dir") });
    await expect(fonts.loadCustomFonts()).resolves.toEqual([]);
    expect(warn).toHaveBeenCalledWith("[custom-fonts] Failed to list custom fonts:", "Failed to read fonts dir");
  });

  test("a second load, even overlapping the first, leaves one face per font", async () => {
    core = fakeCore({
      list_custom_fonts: [{ fileName: "a.ttf", familyName: "Alpha" }],
      get_custom_font_data: async () => {
        await new Promise((r) => setTimeout(r, 1));
        return bytes("font");
      },
    });
    await Promise.all([fonts.loadCustomFonts(), fonts.loadCustomFonts()]);
    await fonts.loadCustomFonts();
    expect(set.size).toBe(1);
  });
});

describe("editor font", () => {
  const listed = [{ fileName: "My Font.ttf", familyName: "My Font" }];
  test.each([
    ["monospace", "monospace", "'Courier New', Consolas, monospace"],
    ["opendyslexic", "opendyslexic", "'OpenDyslexic', sans-serif"],
    ["an unknown key gives serif", "fantasy", "Georgia, 'Times New Roman', serif"],
    ["an inherited object key gives serif", "constructor", "Georgia, 'Times New Roman', serif"],
    ["a listed custom font", "custom:My Font.ttf", "'Tallowind-My-Font', serif"],
    ["a custom font no longer listed", "custom:gone.ttf", ""],
    ["empty", "", ""],
  ])("%s", (_name, value, expected) => {
    editor.applyEditorFont(value, listed);
    expect(editorFont()).toBe(expected);
  });

  test("the table holds the four built-in fonts with their labels", () => {
    expect(editor.EDITOR_FONTS.map((f) => [f.key, f.label])).toEqual([
      ["serif", "Serif (Default)"],
      ["sans-serif", "Sans Serif"],
      ["monospace", "Monospace"],
      ["opendyslexic", "OpenDyslexic"],
    ]);
  });
});

describe("interface text size", () => {
  test.each([
    ["0 is automatic", 0, true, ""],
    ["no value is automatic", undefined, true, ""],
    ["18 is fixed", 18, false, "18px"],
    ["30 is applied unclamped", 30, false, "30px"],
  ])("%s", (_name, value, auto, inline) => {
    size.applyUiFontSize(17);
    size.applyUiFontSize(value);
    expect(root.classList.contains("ui-auto")).toBe(auto);
    expect(root.style.fontSize).toBe(inline);
  });

  test("the current size falls back to 16 when it cannot be read", () => {
    vi.spyOn(window, "getComputedStyle").mockReturnValue({ fontSize: "" } as CSSStyleDeclaration);
    expect(size.currentUiFontSize()).toBe(16);
  });

  test("the current size is rounded", () => {
    vi.spyOn(window, "getComputedStyle").mockReturnValue({ fontSize: "15.33px" } as CSSStyleDeclaration);
    expect(size.currentUiFontSize()).toBe(15);
    expect(size.rootFontSize()).toBeCloseTo(15.33);
  });
});

describe("useRootFontSize", () => {
  test("re-reads the size when the root's style changes and on resize, and stops when unmounted", async () => {
    let computed = "16px";
    vi.spyOn(window, "getComputedStyle").mockImplementation(() => ({ fontSize: computed }) as CSSStyleDeclaration);
    const { result, unmount } = renderHook(() => useRootFontSize());
    expect(result.current).toBe(16);
    computed = "18px";
    await act(async () => size.applyUiFontSize(18));
    expect(result.current).toBe(18);
    computed = "15.33px";
    await act(async () => window.dispatchEvent(new Event("resize")));
    expect(result.current).toBeCloseTo(15.33);
    unmount();
  });
});
