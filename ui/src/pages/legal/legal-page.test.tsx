import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { DEFAULT_PROVIDER_URL } from "../../ai/providers";
import { CONTACT_ADDRESS } from "../../lib/problem-reports";
import { findLegalDocument, legalDocuments } from "./legal-documents";
import { LegalPage } from "./legal";
import { PRIVACY_POLICY } from "./privacy-policy";
import { TERMS_OF_SERVICE } from "./terms-of-service";

afterEach(cleanup);

function Location() {
  return <output data-testid="location">{useLocation().pathname}</output>;
}

function showAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/legal/:doc" element={<LegalPage />} />
        <Route path="*" element={<p>elsewhere</p>} />
      </Routes>
      <Location />
    </MemoryRouter>,
  );
}

describe("document lookup", () => {
  test.each<[string | undefined, string | null]>([
    ["terms", TERMS_OF_SERVICE],
    ["privacy", PRIVACY_POLICY],
    ["Terms", null],
    ["PRIVACY", null],
    ["terms ", null],
    ["", null],
    [undefined, null],
    ["constructor", null],
    ["__proto__", null],
    ["toString", null],
    ["hasOwnProperty", null],
  ])("%j", (key, expected) => {
    expect(findLegalDocument(key)).toBe(expected);
  });

  test("exactly the two documents", () => {
    expect([...legalDocuments.keys()]).toEqual(["terms", "privacy"]);
  });
});

describe("LegalPage", () => {
  test.each(["/legal/terms", "/legal/privacy"])("%s shows its document with Back to the settings", (path) => {
    showAt(path);
    const heading = screen.getByRole("heading", { level: 1 });
    expect(heading.textContent).toContain(path.endsWith("terms") ? "Terms of Service" : "Privacy Policy");
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.getByTestId("location").textContent).toBe("/settings");
  });

  test.each(["/legal/Terms", "/legal/nope", "/legal/constructor", "/legal/__proto__", "/legal/valueOf"])(
    "%s: only the message, no Back",
    (path) => {
      showAt(path);
      expect(screen.getByTestId("legal-page").textContent).toBe("Document not found.");
      expect(screen.queryByRole("button")).toBeNull();
    },
  );
});

/** The headings of one level, without their line ends. */
const headings = (text: string, marks: string) =>
  text
    .split("\r\n")
    .filter((line) => line.startsWith(`${marks} `))
    .map((line) => line.slice(marks.length + 1));

describe("the documents", () => {
  test.each([
    ["terms", TERMS_OF_SERVICE, "Tallowind Desktop Terms of Service", "October 24, 2026"],
    ["privacy", PRIVACY_POLICY, "Tallowind Desktop Privacy Policy", "October 19, 2026"],
  ])("%s: title, dates, CR LF line ends and numbered sections", (_key, text, title, date) => {
    expect(text.split("\r\n")[0]).toBe(`# ${title}`);
    expect(text).toContain(`**Last Updated:** ${date}\r\n`);
    expect(text).toContain(`**Effective Date:** ${date}\r\n`);
    expect(text.replace(/\r\n/g, "")).not.toContain("\n");
    const sections = headings(text, "##");
    sections.forEach((heading, i) => expect(heading.startsWith(`${i + 1}. `)).toBe(true));
    // Subsections carry their section's number.
    let section = 0;
    for (const line of text.split("\r\n")) {
      if (line.startsWith("## ")) section = Number.parseInt(line.slice(3), 10);
      if (line.startsWith("### ")) expect(line).toMatch(new RegExp(`^### ${section}\\.\\d+ `));
    }
  });

  test("the Terms' sections", () => {
    expect(headings(TERMS_OF_SERVICE, "##").map((h) => h.replace(/^\d+\. /, ""))).toEqual([
      "Introduction and Acceptance",
      "Description of Software",
      "Local Data and Privacy",
      "User Content and Intellectual Property",
      "Acceptable Use",
      "AI Model Usage and Limitations",
      "Disclaimers and Limitations of Liability",
      "Indemnification",
      "Changes to Terms",
      "Dispute Resolution and Governing Law",
      "General Provisions",
      "Contact Information",
      "Acknowledgment",
    ]);
  });

  test("the Privacy Policy's sections", () => {
    expect(headings(PRIVACY_POLICY, "##").map((h) => h.replace(/^\d+\. /, ""))).toEqual([
      "Introduction",
      "Information We Collect",
      "How We Use Your Information",
      "How We Share Your Information",
      "How We Protect Your Information",
      "Your Privacy Rights",
      "Data Retention",
      "Additional Rights for Specific Jurisdictions",
      "Children's Privacy",
      "Third-Party AI Models",
      "Changes to This Privacy Policy",
      "Contact Us",
      "Summary of Key Points",
    ]);
  });

  test.each([
    ["terms", TERMS_OF_SERVICE],
    ["privacy", PRIVACY_POLICY],
  ])("%s names the program's own addresses", (_key, text) => {
    expect(text).toContain(CONTACT_ADDRESS);
    expect(text).toContain(DEFAULT_PROVIDER_URL.ollama);
    expect(text).toContain(DEFAULT_PROVIDER_URL.lmstudio);
  });

  test("the contact block of four lines is one paragraph", () => {
    const { container } = showAt("/legal/privacy");
    const contact = [...container.querySelectorAll("p")].find((p) => p.textContent?.startsWith("Tallowind Desktop Privacy"));
    expect(contact?.textContent).toMatch(/^Tallowind Desktop Privacy\r Email: .+\r Web: .+\r Subject line: "Privacy"\r$/);
  });
});
