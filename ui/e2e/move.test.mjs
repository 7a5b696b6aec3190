// Moving to another computer as a writer does it, between two test hosts with their own data
// folders: "Export everything" on the old computer through the save dialog, then on the new one
// "Import from another computer", the confirmation, the restart (recorded by the test host, which
// is then started again on the same folder) and the notice with the books that came across.
// Refused files show their texts. Screenshots of the card and the dialogs in light and dark.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { openApp, screenshot, startHost, usePages, waitForStart } from "./harness.mjs";

let files;
let target;
const { host: source, chrome, open } = usePages({}, async (host) => {
  // The old computer: two books (and one in the trash), chapters, a character, its own AI server.
  const lighthouse = await host.ok("create_project", { input: { title: "The Lighthouse Keeper" } });
  const orchard = await host.ok("create_project", { input: { title: "Winter Orchard" } });
  const draft = await host.ok("create_project", { input: { title: "Abandoned draft" } });
  await host.ok("create_chapter", { input: { projectId: lighthouse.id, title: "The Lamp", content: "It was lit." } });
  await host.ok("create_chapter", { input: { projectId: lighthouse.id, title: "The Storm" } });
  await host.ok("create_chapter", { input: { projectId: orchard.id, title: "Frost" } });
  await host.ok("create_character", { input: { projectId: lighthouse.id, payload: { name: "Maren" } } });
  await host.ok("delete_project", { id: draft.id });
  await host.ok("update_settings", { updates: { ollamaUrl: "http://127.0.0.1:11500", dailyWordGoal: 1234 } });
});

before(async () => {
  files = mkdtempSync(join(tmpdir(), "tallowind-move-files-"));
  // The new computer, with a book of its own that the import replaces.
  target = await startHost();
  await target.ok("update_settings", { updates: { onboardingCompleted: true, ollamaUrl: "http://127.0.0.1:11600" } });
  await target.ok("create_project", { input: { title: "Notes from the new laptop" } });
});
after(async () => {
  await target?.stop();
  if (files) rmSync(files, { recursive: true, force: true });
});

async function openSettings(opened, host) {
  await opened.page.goto(`${host.url}settings`);
  assert.equal(await waitForStart(opened.page), "frame");
  const region = opened.page.getByRole("region", { name: "Move to Another Computer" });
  await region.waitFor();
  await region.scrollIntoViewIfNeeded();
  return opened;
}

const card = (page) => page.getByRole("region", { name: "Move to Another Computer" });

async function exportTo(page, host, chosen, shot) {
  await host.control("dialog", { answer: chosen });
  await card(page).getByRole("button", { name: "Export everything" }).click();
  const dialog = page.getByRole("dialog", { name: "Ready to move" });
  await dialog.waitFor();
  if (shot) await screenshot(page, shot);
  return dialog;
}

test("a move file made on one computer brings every book into another through a restart", async () => {
  // Export on the old computer, saved under a name without the extension.
  const { page, context, problems } = await openSettings(await open(), source);
  await screenshot(page, "move-card-light");
  const dialog = await exportTo(page, source, join(files, "Everything"), "move-exported-light");
  await dialog.getByText("2 projects, 3 chapters, 1 character").waitFor();
  await dialog.getByText(join(files, "Everything.tallowind-move")).waitFor();
  await dialog.getByRole("button", { name: "Done" }).click();
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(readdirSync(files), ["Everything.tallowind-move"]);
  assert.deepEqual(problems, []);
  await context.close();

  // Import on the new computer.
  const there = await openSettings(await openApp(chrome, target), target);
  await target.control("dialog", { answer: join(files, "Everything.tallowind-move") });
  await card(there.page).getByRole("button", { name: "Import from another computer" }).click();
  const confirm = there.page.getByRole("dialog", { name: "Bring your projects across?" });
  await confirm.waitFor();
  await confirm.getByText(/on a Linux computer, Tallowind /).waitFor();
  await confirm
    .getByText(
      "This replaces the 1 project on this computer. A safety copy of them is kept in Tallowind's data folder, so nothing is lost.",
    )
    .waitFor();
  await screenshot(there.page, "move-confirm-light");
  await confirm.getByRole("button", { name: "Replace and restart" }).click();
  // The frame is asked to restart once the file is staged.
  for (let i = 0; i < 100 && !(await target.log("process")).some((e) => e.kind === "restart"); i++) {
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.ok((await target.log("process")).some((e) => e.kind === "restart"));
  assert.ok(existsSync(join(target.dataHome, "app.tallowind.desktop", "pending-move", "ready")));
  assert.deepEqual(there.problems, []);
  await there.context.close();

  // The restart: the staged import is put in place before the database opens.
  await target.restart();
  const after = await openApp(chrome, target);
  assert.equal(await waitForStart(after.page), "frame");
  await after.page.getByText("Moved in: 2 projects, 3 chapters, 1 character.").waitFor();
  const backup = readdirSync(join(target.dataHome, "app.tallowind.desktop")).find((n) =>
    n.startsWith("tallowind.db.before-move-"),
  );
  assert.match(backup, /^tallowind\.db\.before-move-\d{8}-\d{6}$/);
  await after.page
    .getByText(`The projects that were here before are saved as ${backup} in Tallowind's data folder.`)
    .waitFor();
  await after.page.getByText("The Lighthouse Keeper").first().waitFor();
  await after.page.getByText("Winter Orchard").first().waitFor();
  assert.equal(await after.page.getByText("Notes from the new laptop").count(), 0);
  await screenshot(after.page, "move-notice-light");

  // The imported preferences came across; this computer's AI server stayed.
  const settings = await target.ok("get_settings");
  assert.equal(settings.dailyWordGoal, 1234);
  assert.equal(settings.ollamaUrl, "http://127.0.0.1:11600");
  const projects = await target.ok("list_projects");
  assert.deepEqual(projects.map((p) => p.title).sort(), ["The Lighthouse Keeper", "Winter Orchard"]);
  // The notice is given once: a reload shows nothing.
  assert.equal(await target.ok("take_move_result"), null);
  assert.deepEqual(after.problems, []);
});

test("files that are not move files, or are damaged, are refused with their texts", async () => {
  writeFileSync(join(files, "notes.tallowind-move"), "just some notes\n");
  const { page } = await openSettings(await open(), source);
  await source.control("dialog", { answer: join(files, "notes.tallowind-move") });
  await card(page).getByRole("button", { name: "Import from another computer" }).click();
  await page.getByText("This is not a Tallowind move file, or it is damaged.").waitFor();
  assert.equal(await page.getByRole("dialog").count(), 0);

  // An export into a folder that is not there says why.
  await source.control("dialog", { answer: join(files, "missing", "x.tallowind-move") });
  await card(page).getByRole("button", { name: "Export everything" }).click();
  await page.getByText("Could not create the file: No such file or directory").waitFor();

  // A cancelled open dialog (no answer queued) does nothing at all.
  await card(page).getByRole("button", { name: "Import from another computer" }).click();
  await page.waitForFunction(() =>
    [...document.querySelectorAll("button")].some((b) => b.textContent === "Import from another computer" && !b.disabled),
  );
  assert.equal(await page.getByRole("dialog").count(), 0);
});

test("the card and its dialogs in dark", async () => {
  const { page } = await openSettings(await open({ colorScheme: "dark" }), source);
  await screenshot(page, "move-card-dark");
  const dialog = await exportTo(page, source, join(files, "Dark.tallowind-move"), "move-exported-dark");
  await dialog.getByRole("button", { name: "Done" }).click();
  await source.control("dialog", { answer: join(files, "Dark.tallowind-move") });
  await card(page).getByRole("button", { name: "Import from another computer" }).click();
  const confirm = page.getByRole("dialog", { name: "Bring your projects across?" });
  await confirm.waitFor();
  await screenshot(page, "move-confirm-dark");
  await confirm.getByRole("button", { name: "Cancel" }).click();
  await confirm.waitFor({ state: "detached" });
  assert.equal(existsSync(join(source.dataHome, "app.tallowind.desktop", "pending-move")), false);
});
