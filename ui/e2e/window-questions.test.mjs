// The page's questions (window.confirm, prompt and alert) in the real window under a virtual
// display: the window asks them in its own dialog, titled with the program's name, modal over the
// window, and the button the writer clicks (the real pointer) is the page's answer. Skipped when
// TALLOWIND_WINDOW does not name the executable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { bookInWindow, callFrom, clickInPage, quitAndWait, rowOf, skip, storedText, useDisplay } from "./window-harness.mjs";

useDisplay();

const deleteButton = (title) => `document.querySelector('button[aria-label=${JSON.stringify(`Delete ${title}`)}]')`;
const question = (text, kind) => ({ title: "Tallowind", kind, text, modal: true, overWindow: true });

test("a rule's delete question carries the program's title: Cancel keeps the rule, OK deletes it", { skip, timeout: 180000 }, async () => {
  const { app, dataHome } = await bookInWindow({
    tab: "consistency",
    setup: async (window, book) => {
      for (const title of ["Mara", "Anna"]) {
        await callFrom(window, "create_consistency_item", { input: { projectId: book.id, category: "CHARACTER", title, content: `${title} never lies.` } });
      }
    },
  });
  // The page's own questions go through this spy on their way to the window's dialog.
  await app.until(`${deleteButton("Anna")} !== null`, (shown) => shown);
  await app.evaluate("(() => { const ask = window.confirm; window.__answers = []; window.confirm = (q) => { const a = ask.call(window, q); __answers.push(a); return a; }; return true; })()");
  const cases = [
    { rule: "Mara", button: "question_cancel", answer: false, stays: true },
    { rule: "Anna", button: "question_ok", answer: true, stays: false },
  ];
  for (const [i, { rule, button, answer, stays }] of cases.entries()) {
    await clickInPage(app, deleteButton(rule));
    const shown = JSON.parse((await app.next(/^question (.*)$/))[1]);
    assert.deepEqual(shown, question(`Delete consistency rule "${rule}"? This cannot be undone.`, "confirm"), rule);
    await app.click(button);
    assert.equal((await app.until("__answers", (answers) => answers.length === i + 1))[i], answer, rule);
    if (!stays) await app.until(`${deleteButton(rule)} === null`, (gone) => gone);
    assert.equal(await app.evaluate(`${deleteButton(rule)} !== null`), stays, rule);
  }
  await quitAndWait(app);
  assert.equal(await storedText(dataHome, "SELECT group_concat(title) FROM consistency_items"), "Mara");
});

test("prompt and alert: the typed default comes back on OK, null on Cancel, and an alert waits for OK", { skip, timeout: 180000 }, async () => {
  const { app } = await bookInWindow({ tab: "draft", chapters: [["Long Night", "The lamp was lit."]] });
  await app.until(`${rowOf("Long Night")} !== undefined`, (shown) => shown);
  const asked = [
    { script: 'prompt("Name the harbour", "Kestrel Bay")', kind: "prompt", text: "Name the harbour", button: "question_ok", answer: ["string", "Kestrel Bay"] },
    { script: 'prompt("Name the harbour", "Kestrel Bay")', kind: "prompt", text: "Name the harbour", button: "question_cancel", answer: ["object", null] },
    { script: 'alert("The book was saved.")', kind: "alert", text: "The book was saved.", button: "question_ok", answer: ["undefined", null] },
  ];
  for (const { script, kind, text, button, answer } of asked) {
    await app.evaluate(`window.__answer = null, setTimeout(() => { const r = ${script}; window.__answer = [typeof r, r ?? null]; }), true`);
    assert.deepEqual(JSON.parse((await app.next(/^question (.*)$/))[1]), question(text, kind), `${kind} ${button}`);
    await app.click(button);
    assert.deepEqual(await app.until("window.__answer", (now) => now !== null), answer, `${kind} ${button}`);
  }
  await quitAndWait(app);
});
