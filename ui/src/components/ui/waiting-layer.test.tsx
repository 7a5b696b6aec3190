// A dialog that waits over a dialog the writer opened, turned to as a pointer and the engine do it:
// the press, then the focus, each a step of its own, with the writer's dialog's focus trap running
// between them. Checked in one step, the trap's answer to the focus would come too late to be seen.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, expect, test } from "vitest";
import { Dialog } from "./dialog";

afterEach(cleanup);

// A rule being written (the writer's own dialog) and a fix review that arrives over it by itself.
function RuleUnderReview() {
  const [rule, setRule] = useState(false);
  const [review, setReview] = useState(false);
  return (
    <>
      <button onClick={() => setRule(true)}>New Rule</button>
      <button onClick={() => setReview(true)}>Review arrives</button>
      <Dialog open={rule} onOpenChange={setRule} title="New Rule">
        <textarea aria-label="Rule" />
      </Dialog>
      <Dialog open={review} onOpenChange={setReview} title="Review Fix" opensByItself>
        <button onClick={() => setReview(false)}>Reject</button>
        <button onClick={() => setReview(false)}>Accept</button>
      </Dialog>
    </>
  );
}

// The next task: whatever the last event set going (a render, its effects, the traps' handlers) has run.
const nextTick = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

async function reviewOverRule() {
  render(<RuleUnderReview />);
  fireEvent.click(screen.getByRole("button", { name: "New Rule" }));
  await nextTick();
  const rule = screen.getByRole("textbox", { name: "Rule" });
  rule.focus();
  fireEvent.click(screen.getByRole("button", { name: "Review arrives", hidden: true }));
  await nextTick();
  expect(document.activeElement).toBe(rule);
  return { rule, review: screen.getByRole("dialog", { name: "Review Fix", hidden: true }) };
}

// A press on the heading focuses the box itself (the nearest control that takes the focus); one on
// a button, the button.
test.each([
  ["its heading", () => screen.getByRole("heading", { name: "Review Fix", hidden: true }), () => screen.getByRole("dialog", { name: "Review Fix", hidden: true })],
  ["its first button", () => screen.getByRole("button", { name: "Reject", hidden: true }), () => screen.getByRole("button", { name: "Reject", hidden: true })],
])("pressed on %s and then focused, the review over the writer's dialog keeps the focus, and Tab stays in it", async (_case, pressed, focused) => {
  const { rule, review } = await reviewOverRule();
  fireEvent.pointerDown(pressed());
  await nextTick();
  fireEvent.mouseDown(pressed());
  focused().focus();
  await nextTick();
  expect(review.getAttribute("aria-modal")).toBe("true");
  expect(document.activeElement).toBe(focused());
  // Round its ends: Shift+Tab to its last control (Close), Tab on to its first.
  const seen: Array<string | null> = [];
  for (const shiftKey of [true, false]) {
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Tab", shiftKey });
    await nextTick();
    expect(review.contains(document.activeElement)).toBe(true);
    seen.push(document.activeElement?.textContent ?? null);
  }
  expect(seen).toEqual(["Close", "Reject"]);
  // The writer's dialog stays open under it, with its text.
  expect(screen.getByRole("dialog", { name: "New Rule", hidden: true }).contains(rule)).toBe(true);
});
