// Closing the real window while the model is still working, under a virtual display with the real
// keyboard: a Polish waits on a model that never answers while the writer types in another chapter,
// then the window is closed by the window manager (as the title bar's X) or by File › Quit. The
// window ends at once with 0 after the page's save, the model's request is given up, and every word
// typed is stored. Skipped when TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startFakeModelServer } from "./fake-model-server.mjs";
import { bookInWindow, buttonNamed, closeByWindowManager, fieldOf, openChapter, quitAndWait, skip, sleep, storedContent, useDisplay, xdotool } from "./window-harness.mjs";

useDisplay();

let model;
before(async () => {
  if (!skip) model = await startFakeModelServer();
});
after(() => model?.stop());

const typed = (text) => xdotool("type", "--delay", "20", text);

const LONG_NIGHT = "The lamp was lit.";
const QUAY = "The quay was empty. The keeper climbed the stairs slowly.";
const WORDS = " She waited by the door.";

const closings = [
  { name: "the window manager's close (the title bar's X)", close: closeByWindowManager },
  {
    name: "File › Quit",
    close: async (app) => {
      await quitAndWait(app);
      assert.equal((await app.next(/^exit (\S+)$/))[1], "flushed");
    },
  },
];

for (const { name, close } of closings) {
  test(`${name} while the model never answers a Polish: the window ends with 0 and keeps every typed word`, { skip, timeout: 180000 }, async () => {
    await model.reset();
    await model.script({ path: "/api/chat", fault: "stall-before-head" });
    const { app, dataHome } = await bookInWindow({ tab: "draft", model, chapters: [["Long Night", LONG_NIGHT], ["The Quay", QUAY]] });
    await openChapter(app, "The Quay");
    await app.evaluate(`${buttonNamed("Polish")}.click(), true`);
    // The request is with the model, which holds it without a word.
    while (!(await model.requests()).some((r) => r.path === "/api/chat")) await sleep(100);
    await openChapter(app, "Long Night");
    await typed(WORDS);
    await app.until(`${fieldOf("Long Night")}.value`, (value) => value === LONG_NIGHT + WORDS);
    await close(app);
    assert.equal(await storedContent(dataHome, "Long Night"), LONG_NIGHT + WORDS);
    assert.equal(await storedContent(dataHome, "The Quay"), QUAY);
  });
}
