import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { estimateParametersBillion, tierForParameters } from "../../ai/model-profile";
import { TAB_LABELS, TAB_VALUES } from "../project/workspace-tabs";
import { guideContents } from "./guide-contents";
import { TIER_EXAMPLES } from "./guide-facts";
import { UserGuidePage } from "./user-guide";

afterEach(cleanup);

const show = () => render(<UserGuidePage />);

describe("UserGuidePage", () => {
  test("the contents rail links every section in order, and each section has its anchor and heading", () => {
    const { container } = show();
    const rail = screen.getByRole("navigation", { name: "Contents" });
    const links = within(rail).getAllByRole("link");
    expect(links.map((a) => [a.getAttribute("href"), a.textContent])).toEqual(
      guideContents.map(({ id, label }) => [`#${id}`, label]),
    );
    const sections = [...container.querySelectorAll("section[id]")];
    expect(sections.map((s) => s.id)).toEqual(guideContents.map((e) => e.id));
    const headings = sections.map((s) => s.querySelector("h2")?.textContent);
    expect(headings).toEqual(guideContents.map((e) => (e.id === "tips" ? "Tips for Best Results" : e.label)));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Tallowind Desktop User Guide");
  });

  test("the tab catalogue has one card per tab in the strip's order, each with its badge", () => {
    show();
    const cards = within(screen.getByTestId("guide-tab-catalogue")).getAllByRole("heading", { level: 3 });
    const expectedBadges: Record<string, string> = {
      idea: "AI-enhanced",
      outline: "AI-enhanced",
      characters: "AI-enhanced",
      worldbuilding: "Manual",
      draft: "AI-enhanced",
      chat: "Requires AI",
      compass: "Manual",
      consistency: "AI-enhanced",
      review: "AI-enhanced",
      timeline: "Manual",
      exports: "Manual",
      sessions: "Manual",
    };
    expect(cards.map((h) => h.textContent)).toEqual(TAB_VALUES.map((tab) => TAB_LABELS[tab] + expectedBadges[tab]));
  });

  test("the feature table holds the 47 features in their order", () => {
    show();
    const table = screen.getByRole("table");
    expect(within(table).getAllByRole("columnheader").map((c) => c.textContent)).toEqual(["Feature", "What It Does"]);
    const names = within(table)
      .getAllByRole("rowheader")
      .map((c) => c.textContent);
    expect(names).toHaveLength(47);
    expect(names.slice(0, 3)).toEqual(["Outline Generation", "Emotional Arc Analysis", "From Outline Scaffold"]);
    expect(names[21]).toBe("Manuscript Review (v1.4.11)");
    expect(names[46]).toBe("Manuscript Import");
    expect(new Set(names).size).toBe(47);
  });

  test("workflows, tips and troubleshooting have their parts", () => {
    const { container } = show();
    const workflows = [...screen.getByTestId("guide-workflows").children].map(
      (card) => `${card.querySelector("h3")?.textContent}:${card.querySelectorAll("li").length}`,
    );
    expect(workflows).toEqual(["Plotter:6", "Pantser:6", "Importer:6", "Scrivener Migrator:7", "Series Writer:6"]);
    const tips = [...container.querySelectorAll("#tips h3")].map(
      (h) => `${h.textContent}:${h.nextElementSibling?.querySelectorAll("li").length}`,
    );
    expect(tips).toEqual([
      "AI Generation:4",
      "Writing:6",
      "Outline & Characters:4",
      "Sampling controls (Settings \u2192 AI Provider):4",
      "Organization:4",
    ]);
    const questions = within(screen.getByTestId("guide-troubleshooting")).getAllByRole("heading", { level: 3 });
    expect(questions).toHaveLength(10);
    expect(questions[0].textContent).toBe("AI features aren't working");
    expect(questions[9].textContent).toBe("Linux: AppImage won't run");
  });

  test("the clone steps continue at 5 after the copy choices", () => {
    const { container } = show();
    const lists = container.querySelectorAll("#clone ol");
    expect(lists).toHaveLength(2);
    expect(lists[0].querySelectorAll("li")).toHaveLength(4);
    expect(lists[1].getAttribute("start")).toBe("5");
    expect(screen.getByTestId("guide-clone-choices").querySelectorAll("li")).toHaveLength(9);
  });

  test("the Settings section links back to the moving steps; the shortcut shows as one key cap", () => {
    const { container } = show();
    const link = within(container.querySelector("#settings") as HTMLElement).getByRole("link");
    expect(link.getAttribute("href")).toBe("#move-computer");
    expect(link.textContent).toBe("Moving to Another Computer");
    expect([...container.querySelectorAll("#move-computer kbd")].map((k) => k.textContent)).toEqual(["Ctrl+,"]);
  });
});

test.each(Object.entries(TIER_EXAMPLES))("the %s examples are models of that tier", (tier, models) => {
  for (const model of models) expect(tierForParameters(estimateParametersBillion(model)), model).toBe(tier);
});
