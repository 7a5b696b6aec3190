import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { interceptExternalLinks } from "./opener";

describe("external links", () => {
  let stop: () => void;
  beforeEach(() => {
    stop = interceptExternalLinks();
  });
  afterEach(() => {
    stop();
    vi.unstubAllGlobals();
    document.body.innerHTML = "";
  });

  function click(html: string, init: MouseEventInit = {}) {
    document.body.innerHTML = html;
    const link = document.querySelector("a")!;
    const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
    let preventedBeforeUs = false;
    // Runs after the interception (added later on the same target); jsdom cannot navigate.
    const stopNavigation = (e: Event) => {
      preventedBeforeUs = e.defaultPrevented;
      e.preventDefault();
    };
    window.addEventListener("click", stopNavigation);
    link.dispatchEvent(event);
    window.removeEventListener("click", stopNavigation);
    return { defaultPrevented: preventedBeforeUs };
  }

  const cases: Array<{ name: string; html: string; init?: MouseEventInit; opened: string | null }> = [
    { name: "new-window https link", html: '<a href="https://x.example/a" target="_blank">x</a>', opened: "https://x.example/a" },
    { name: "new-window link with Alt held", html: '<a href="https://x.example/" target="_blank">x</a>', init: { altKey: true }, opened: null },
    { name: "new-window link with Meta held", html: '<a href="https://x.example/" target="_blank">x</a>', init: { metaKey: true }, opened: null },
    { name: "mailto with Ctrl held", html: '<a href="mailto:a@b.example?subject=x">m</a>', init: { ctrlKey: true }, opened: "mailto:a@b.example?subject=x" },
    { name: "tel with Shift held", html: '<a href="tel:123">t</a>', init: { shiftKey: true }, opened: "tel:123" },
    { name: "plain same-window link", html: '<a href="https://x.example/">x</a>', opened: null },
    { name: "new-window ftp link", html: '<a href="ftp://x.example/" target="_blank">x</a>', opened: null },
    { name: "new-window javascript link", html: '<a href="javascript:void(0)" target="_blank">x</a>', opened: null },
    { name: "middle button", html: '<a href="https://x.example/" target="_blank">x</a>', init: { button: 1 }, opened: null },
  ];

  it.each(cases)("$name", ({ html, init, opened }) => {
    window.__tallowindNative = true;
    const fetchMock = vi.fn(async () => new Response("null", { headers: { "Content-Type": "application/json" } }));
    vi.stubGlobal("fetch", fetchMock);
    const event = click(html, init);
    expect(event.defaultPrevented).toBe(opened !== null);
    if (opened === null) {
      expect(fetchMock).not.toHaveBeenCalled();
    }
    return Promise.resolve().then(async () => {
      await new Promise((r) => setTimeout(r, 0));
      if (opened !== null) {
        expect(fetchMock).toHaveBeenCalledTimes(1);
        const [url, request] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
        expect(url).toBe("/__ipc/frame%2Fopener_open_url");
        expect(JSON.parse(String(request.body))).toEqual({ url: opened });
      }
    });
  });

  it("leaves a click the page handled alone", () => {
    window.__tallowindNative = true;
    const fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
    document.body.innerHTML = '<a href="https://x.example/" target="_blank">x</a>';
    const link = document.querySelector("a")!;
    link.addEventListener("click", (e) => e.preventDefault());
    link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
