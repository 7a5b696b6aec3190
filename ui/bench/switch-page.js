// The chapter-switch timer, one copy for both pages that are compared: the real window's (evaluated by
// its probe, bench/switch_window.py) and headless Chromium's (bench/draft-bench.mjs). One expression;
// comments only on whole lines (the window's probe takes the script as one line).
//
// window.__switchBench.prepare(title) scrolls the binder until the row of `title` is drawn and
// focuses its title, outside the timing, then sets `ready`. The Enter that follows (a real key from
// the benchmark) is timed from its keydown, caught first on the window, to the editor labelled with
// the new title (`shown`: the commit that puts the new text in the field) and to a task after the
// first animation frame after that (`painted`); `frames` counts the animation frames between the key
// and the commit. Each switch pushes { painted, shown, frames } to `results`, with `reads` (up to
// the commit) where bench/switch-detail.js is in the page.
(() => {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const rowOf = (title) => [...document.querySelectorAll('[aria-label="Binder"] button[data-row-title]')].find((b) => b.textContent === title);
  const bench = { results: [], ready: false, target: null };
  bench.prepare = async (title) => {
    bench.ready = false;
    const list = document.querySelector('[aria-label="Binder"]');
    let scroller = list.parentElement;
    while (scroller && scroller.scrollHeight <= scroller.clientHeight) scroller = scroller.parentElement;
    if (!rowOf(title) && scroller) {
      scroller.scrollTop = 0;
      await frame();
    }
    while (!rowOf(title) && scroller && scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight) {
      scroller.scrollTop += scroller.clientHeight;
      await frame();
    }
    const row = rowOf(title);
    if (!row) throw new Error(`row not drawn: ${title}`);
    row.scrollIntoView({ block: "nearest" });
    row.focus();
    await frame();
    await frame();
    bench.target = title;
    bench.ready = true;
  };
  addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Enter" || bench.target === null) return;
      const label = `Text of ${bench.target}`;
      bench.target = null;
      if (window.__layoutReads) window.__layoutReads = {};
      const start = performance.now();
      let frames = 0;
      let counting = true;
      const count = () => {
        if (!counting) return;
        frames += 1;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
      const isShown = () => [...document.querySelectorAll("textarea")].some((field) => field.getAttribute("aria-label") === label);
      const observer = new MutationObserver(() => {
        if (!isShown()) return;
        observer.disconnect();
        counting = false;
        const shown = performance.now() - start;
        const reads = window.__layoutReads ? JSON.parse(JSON.stringify(window.__layoutReads)) : undefined;
        requestAnimationFrame(() => setTimeout(() => bench.results.push({ painted: performance.now() - start, shown, frames, reads }), 0));
      });
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["aria-label"] });
    },
    true,
  );
  window.__switchBench = bench;
  return true;
})()
