import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { buildBinderTree, flattenBinderTree } from "../../../lib/binder-tree";
import { chapterRecord } from "../../../test/project-fixtures";
import { BinderTreeView } from "./binder-tree-view";
import type { DraftActions } from "./draft-provider";

afterEach(cleanup);

// A scroll box with room for every row: the list draws only the rows in view.
function scrollBox(): HTMLElement {
  const box = document.createElement("div");
  Object.defineProperty(box, "clientHeight", { value: 400 });
  Object.defineProperty(box, "clientWidth", { value: 250 });
  document.body.append(box);
  return box;
}

const flat = flattenBinderTree(buildBinderTree(["a", "b", "c"].map((id, i) => chapterRecord({ id, title: `Chapter ${id}`, sortOrder: i }))));
const actions = {} as DraftActions;
const box = scrollBox();
const scrollElement = () => box;
const view = (selectedId: string | null) => (
  <BinderTreeView flat={flat} selectedId={selectedId} renamingId={null} actions={actions} onContextMenu={vi.fn()} scrollElement={scrollElement} />
);
const current = () => screen.queryAllByRole("button", { current: true }).map((b) => b.textContent);

// The rows follow the open node on their own (not through the list's props): the highlight must
// move with every change of it, and to no row when nothing is open.
test.each([
  { steps: ["a", "b"], shown: ["Chapter b"] },
  { steps: ["a", "c", "a"], shown: ["Chapter a"] },
  { steps: ["b", null], shown: [] },
  { steps: [null, "c"], shown: ["Chapter c"] },
])("the open row is marked after switching through $steps", ({ steps, shown }) => {
  const { rerender } = render(view(steps[0]));
  for (const id of steps.slice(1)) rerender(view(id));
  expect(current()).toEqual(shown);
});
