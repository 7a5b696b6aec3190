import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "../../components/ui/tooltip";
import { installResizeObserver } from "../../test/render-routed";
import { ThemeMenu } from "./theme-menu";

afterEach(cleanup);

async function openMenu(preference: string, onChoose = vi.fn()) {
  installResizeObserver();
  render(
    <TooltipProvider>
      <ThemeMenu preference={preference} onChoose={onChoose} buttonClassName="" />
    </TooltipProvider>,
  );
  await act(async () => fireEvent.keyDown(screen.getByRole("button", { name: `Theme: ${preference}` }), { key: "Enter" }));
  return onChoose;
}

const checked = () =>
  screen.getAllByRole("menuitemradio").map((item) => `${item.textContent}:${item.getAttribute("aria-checked")}`);

describe("ThemeMenu", () => {
  test.each([
    ["light", ["Light:true", "Dark:false", "System:false"]],
    ["dark", ["Light:false", "Dark:true", "System:false"]],
    ["system", ["Light:false", "Dark:false", "System:true"]],
    // Any other stored text checks nothing.
    ["sepia", ["Light:false", "Dark:false", "System:false"]],
  ])("with %s stored, the entries are radio choices and only that one is checked", async (preference, expected) => {
    await openMenu(preference);
    expect(checked()).toEqual(expected);
  });

  test("choosing an entry hands its choice over", async () => {
    const onChoose = await openMenu("light");
    fireEvent.click(screen.getByRole("menuitemradio", { name: "Dark" }));
    expect(onChoose).toHaveBeenCalledWith("dark");
  });
});
