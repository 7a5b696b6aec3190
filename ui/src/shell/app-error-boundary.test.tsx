import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { AppErrorBoundary } from "./app-error-boundary";

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const details = () => screen.queryByRole("button", { name: /error details/ });

describe("AppErrorBoundary", () => {
  test("draws its children unchanged while nothing throws", () => {
    render(
      <AppErrorBoundary>
        <p>page</p>
      </AppErrorBoundary>,
    );
    expect(screen.getByText("page")).toBeTruthy();
  });

  test("an error shows the card, logs it, and its details open and close", () => {
    const error = new Error("chunk failed");
    render(
      <AppErrorBoundary>
        <Thrower value={error} />
      </AppErrorBoundary>,
    );
    expect(screen.getByRole("heading", { level: 2, name: "Something went wrong" })).toBeTruthy();
    expect(
      screen.getByText(
        "An unexpected error occurred. Your data has been saved — try reloading or returning to the dashboard.",
      ),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Go to Dashboard" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Reload" })).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith("Error boundary caught:", error, expect.any(String));

    expect(details()?.textContent).toBe("Show error details");
    fireEvent.click(details()!);
    expect(details()?.textContent).toBe("Hide error details");
    expect(screen.getByText((_, el) => el?.tagName === "PRE").textContent).toBe(`chunk failed\n\n${error.stack}`);
    fireEvent.click(details()!);
    expect(details()?.textContent).toBe("Show error details");
    expect(document.querySelector("pre")).toBeNull();
  });

  test("a thrown text opens an empty details block", () => {
    render(
      <AppErrorBoundary>
        <Thrower value="plain text" />
      </AppErrorBoundary>,
    );
    fireEvent.click(details()!);
    expect(document.querySelector("pre")?.textContent).toBe("");
  });

  test.each([
    ["null", null],
    ["zero", 0],
    ["an empty text", ""],
  ])("a thrown %s shows no details button", (_name, value) => {
    render(
      <AppErrorBoundary>
        <Thrower value={value} />
      </AppErrorBoundary>,
    );
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(details()).toBeNull();
  });
});
