import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { ChangeReviewDialog, type ChangeField } from "./change-review-dialog";

afterEach(cleanup);

function show(fields: ChangeField[], { isApplying = false, badge }: { isApplying?: boolean; badge?: string } = {}) {
  const onAccept = vi.fn();
  const onReject = vi.fn();
  const onOpenChange = vi.fn();
  render(
    <ChangeReviewDialog
      open
      onOpenChange={onOpenChange}
      title="Review Act 2"
      badge={badge}
      fields={fields}
      isApplying={isApplying}
      onAccept={onAccept}
      onReject={onReject}
    />,
  );
  return { onAccept, onReject, onOpenChange, dialog: screen.getByRole("dialog") };
}

const same = (label: string, text: string): ChangeField => ({ label, before: text, after: text });

describe("the count of changed fields", () => {
  test.each([
    { name: "none of three", fields: [same("A", "x"), same("B", "y"), same("C", "")], count: "(0 of 3 fields changed)" },
    { name: "one of one", fields: [{ label: "A", before: "x", after: "y" }], count: "(1 of 1 field changed)" },
    { name: "two of three", fields: [{ label: "A", before: "x", after: "y" }, same("B", "y"), { label: "C", before: "", after: "z" }], count: "(2 of 3 fields changed)" },
    { name: "a change in white space only counts", fields: [{ label: "A", before: "x", after: "x " }, same("B", "")], count: "(1 of 2 fields changed)" },
    { name: "no fields", fields: [], count: "(0 of 0 fields changed)" },
  ])("$name", ({ fields, count }) => {
    const { dialog } = show(fields);
    expect(within(dialog).getByText(`Review the proposed changes field by field. Accept to commit, Reject to discard. ${count}`)).toBeTruthy();
  });
});

test("unchanged fields are marked and shown once; empty ones read as empty", () => {
  const { dialog } = show([same("Summary", "The storm breaks."), same("Notes", "  ")], { badge: "Act" });
  expect(within(dialog).getAllByText("(unchanged)")).toHaveLength(2);
  expect(within(dialog).getAllByText("The storm breaks.")).toHaveLength(1);
  expect(within(dialog).getByText("— empty —")).toBeTruthy();
  expect(within(dialog).queryByText("Before")).toBeNull();
  expect(within(dialog).getByText("Act")).toBeTruthy();
});

test("a changed field shows both sides, white space kept, a blank side as empty", () => {
  const { dialog } = show([
    { label: "Summary", before: "Line one\n  indented", after: "   " },
    { label: "Goal", before: "", after: "Escape the city" },
  ]);
  expect(within(dialog).queryByText("(unchanged)")).toBeNull();
  expect(within(dialog).getAllByText("Before")).toHaveLength(2);
  expect(within(dialog).getAllByText("After")).toHaveLength(2);
  expect(within(dialog).getAllByText("empty")).toHaveLength(2);
  const kept = within(dialog).getByText((_, el) => el?.textContent === "Line one\n  indented" && el.children.length === 0);
  expect(kept.className).toContain("whitespace-pre-wrap");
});

test("no fields read No changes detected", () => {
  const { dialog } = show([]);
  expect(within(dialog).getByText("No changes detected.")).toBeTruthy();
});

describe("closing", () => {
  const fields = [{ label: "A", before: "x", after: "y" }];
  test.each([
    { name: "Escape", close: () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" }) },
    { name: "the close button", close: () => fireEvent.click(screen.getByRole("button", { name: "Close" })) },
    { name: "Reject", close: () => fireEvent.click(screen.getByRole("button", { name: "Reject" })) },
  ])("$name rejects the proposal", ({ close }) => {
    const { onReject, onAccept } = show(fields);
    close();
    expect(onReject).toHaveBeenCalledTimes(1);
    expect(onAccept).not.toHaveBeenCalled();
  });

  test("Accept accepts", () => {
    const { onReject, onAccept } = show(fields);
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    expect(onAccept).toHaveBeenCalledTimes(1);
    expect(onReject).not.toHaveBeenCalled();
  });

  test("while applying, closing is ignored and both buttons are disabled", () => {
    const { onReject, onOpenChange } = show(fields, { isApplying: true });
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onReject).not.toHaveBeenCalled();
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Applying..." })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Reject" })).toHaveProperty("disabled", true);
  });
});
