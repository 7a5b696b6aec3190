// What one chapter switch draws (a script, not a test): a 200-node book in headless Chromium, three
// switches between empty chapters, and for each the components React rendered until the switch was
// painted, counted through React's devtools hook (set before the page loads) and named with the
// first element they draw (the interface's own names are minified; the libraries' mostly are not).
//
//   cd ui && TALLOWIND_TESTHOST=$PWD/../build-rel/tallowind-testhost node bench/switch-renders.mjs
import { loggedInPage, runBench, seedBook, switchPageScript } from "./book.mjs";

await runBench(async ({ host, browser }) => {
  const { book, chapters } = await seedBook(host, { parts: 1, scenes: 180 });
  const { page } = await loggedInPage(host, browser);
  await page.addInitScript(() => {
    window.__renders = null;
    const describe = (fiber) => {
      let host = fiber;
      while (host && typeof host.type !== "string") host = host.child;
      const element = host?.stateNode;
      const type = fiber.type;
      const name =
        typeof type === "function" ? type.displayName || type.name : type && typeof type === "object" ? type.displayName || type.type?.name || type.render?.name || "?" : String(type);
      if (!element?.getAttribute) return `${name} @ -`;
      const label = element.getAttribute("aria-label");
      return `${name} @ ${element.tagName.toLowerCase()}${label ? `[${label.slice(0, 30)}]` : ""} ${String(element.className?.baseVal ?? element.className ?? "").slice(0, 30)}`;
    };
    const PERFORMED_WORK = 1;
    window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      supportsFiber: true,
      renderers: new Map(),
      inject: () => 1,
      onScheduleFiberRoot() {},
      onPostCommitFiberRoot() {},
      onCommitFiberUnmount() {},
      checkDCE() {},
      onCommitFiberRoot(_id, root) {
        if (!window.__renders) return;
        const walk = (fiber) => {
          for (let f = fiber; f; f = f.sibling) {
            if (f.flags & PERFORMED_WORK && typeof f.type !== "string" && f.alternate) {
              const key = describe(f);
              window.__renders[key] = (window.__renders[key] ?? 0) + 1;
            }
            walk(f.child);
          }
        };
        walk(root.current.child);
      },
    };
  });
  await page.goto(`${host.url}project/${book.id}?tab=draft`);
  await page.getByRole("button", { name: chapters[1].title, exact: true }).waitFor();
  await page.evaluate(switchPageScript("switch-page.js"));
  for (const title of [chapters[1].title, chapters[2].title, chapters[1].title]) {
    const count = await page.evaluate(
      (t) =>
        window.__switchBench
          .prepare(t)
          .then(() => new Promise((settled) => setTimeout(settled, 400)))
          .then(() => {
            window.__renders = {};
            return window.__switchBench.results.length;
          }),
      title,
    );
    await page.keyboard.press("Enter");
    // Counting stops at the frame that shows the switch.
    await page.waitForFunction(
      (n) => {
        if (window.__switchBench.results.length <= n) return false;
        window.__counted = window.__renders;
        window.__renders = null;
        return true;
      },
      count,
      { polling: "raf" },
    );
    const renders = await page.evaluate(() => window.__counted);
    const total = Object.values(renders).reduce((a, b) => a + b, 0);
    console.log(`switch to ${title}: ${total} components rendered; the most rendered:`);
    for (const [what, times] of Object.entries(renders).sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${times} ${what}`);
  }
});
