import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { clickableProps } from "./a11y";

afterEach(() => cleanup());

function Card({ action, label }: { action: () => void; label?: string }) {
  return (
    <div data-testid="card" {...clickableProps(action, label)}>
      <button type="button" onClick={() => {}}>
        inner
      </button>
    </div>
  );
}

describe("clickableProps", () => {
  test("a click, Enter and Space run the action; Space's default is prevented", () => {
    const action = vi.fn();
    render(<Card action={action} label="Open scene" />);
    const card = screen.getByRole("button", { name: "Open scene" });
    expect(card.getAttribute("tabindex")).toBe("0");
    fireEvent.click(card);
    fireEvent.keyDown(card, { key: "Enter" });
    const space = fireEvent.keyDown(card, { key: " " });
    expect(action).toHaveBeenCalledTimes(3);
    expect(space).toBe(false); // false: the default was prevented
  });

  test("other keys, and keys aimed at a control inside, pass unchanged", () => {
    const action = vi.fn();
    render(<Card action={action} />);
    const card = screen.getByTestId("card");
    expect(fireEvent.keyDown(card, { key: "a" })).toBe(true);
    expect(fireEvent.keyDown(screen.getByText("inner"), { key: "Enter" })).toBe(true);
    expect(fireEvent.keyDown(screen.getByText("inner"), { key: " " })).toBe(true);
    expect(action).not.toHaveBeenCalled();
  });

  test.each([
    ["no label", undefined],
    ["an empty label", ""],
  ])("%s gives no accessible name of its own", (_name, label) => {
    render(<Card action={() => {}} label={label} />);
    expect(screen.getByTestId("card").hasAttribute("aria-label")).toBe(false);
  });
});
