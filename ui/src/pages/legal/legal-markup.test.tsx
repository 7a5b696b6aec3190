import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { renderInlineMarkup, renderLegalText } from "./legal-markup";

afterEach(cleanup);

/** The rendered blocks as short descriptions: "h1:Title", "p:text", "p!:emphasised text", "ul:a|b". */
function blocksOf(text: string): string[] {
  const { container } = render(<div>{renderLegalText(text)}</div>);
  return [...container.firstElementChild!.children].map((el) => {
    const tag = el.tagName.toLowerCase();
    if (tag === "ul") return `ul:${[...el.children].map((li) => li.textContent).join("|")}`;
    if (tag === "p") return `${el.className.includes("font-semibold") ? "p!" : "p"}:${el.textContent}`;
    return `${tag}:${el.textContent}`;
  });
}

describe("renderLegalText", () => {
  test.each<[string, string, string[]]>([
    ["three heading forms", "# One\n## Two\n### Three", ["h1:One", "h2:Two", "h3:Three"]],
    ["rules are never drawn", "# A\n---\n  ---  \nText", ["h1:A", "p:Text"]],
    ["a run of items is one list", "- a\n- b\n- c", ["ul:a|b|c"]],
    ["a blank line makes two lists", "- a\n- b\n\n- c", ["ul:a|b", "ul:c"]],
    ["a list ends at a line that is no item", "- a\nafter", ["ul:a", "p:after"]],
    ["lines of a paragraph join with a space", "one\ntwo\nthree\n\nnext", ["p:one two three", "p:next"]],
    ["a paragraph ends at a heading", "text\n## Head", ["p:text", "h2:Head"]],
    ["a paragraph ends at an item", "text\n- item", ["p:text", "ul:item"]],
    ["a paragraph ends at a rule", "text\n---\nmore", ["p:text", "p:more"]],
    ["a paragraph ends at any line that begins with #", "text\n#tag\nmore", ["p:text", "p:#tag more"]],
    ["a line of four hashes is a paragraph", "####", ["p:####"]],
    ["several #-lines in a row each start a paragraph", "#a\n#b\n####", ["p:#a", "p:#b", "p:####"]],
    ["a heading needs its space", "#No space\n##No", ["p:#No space", "p:##No"]],
    ["an indented dash is text", " - not an item", ["p: - not an item"]],
    ["blank lines of spaces are skipped", "a\n   \n\t\nb", ["p:a", "p:b"]],
    ["nothing at all", "", []],
  ])("%s", (_name, text, expected) => {
    expect(blocksOf(text)).toEqual(expected);
  });

  test.each<[string, string, boolean]>([
    ["21 capitals", "ABCDEFGHIJKLMNOPQRSTU", true],
    ["20 capitals", "ABCDEFGHIJKLMNOPQRST", false],
    ["one lower-case letter", "ABCDEFGHIJKLMNOPQRSTUv", false],
    ["joined lines count their space", "ABCDEFGHIJ\nKLMNOPQRST", true],
    ["a carriage return counts", "ABCDEFGHIJKLMNOPQRST\r", true],
    ["digits and marks only", "1234567890 1234567890!", true],
  ])("emphasis: %s", (_name, text, emphasised) => {
    const [block] = blocksOf(text);
    expect(block.startsWith("p!:")).toBe(emphasised);
  });

  test("CR LF text: returns are white space where lines are trimmed", () => {
    const text = "# Title\r\n\r\n---\r\n## 1. One\r\nfirst\r\nsecond\r\n\r\n- a\r\n- b\r\n";
    const blocks = blocksOf(text).map((b) => b.replace(/\r/g, "\\r"));
    expect(blocks).toEqual(["h1:Title\\r", "h2:1. One\\r", "p:first\\r second\\r", "ul:a\\r|b\\r"]);
  });

  test("a bold span inside an emphasised paragraph stays bold; a bold-only capital line is both", () => {
    const { container } = render(
      <div>{renderLegalText("THIS IS ALL CAPITALS AND **BOLD** TOO\n\n**A BOLD CAPITAL WAIVER LINE**")}</div>,
    );
    const [first, second] = container.querySelectorAll("p");
    expect(first.className).toContain("font-semibold");
    expect(first.querySelector("strong")?.textContent).toBe("BOLD");
    expect(second.className).toContain("font-semibold");
    expect(second.querySelector("strong")?.textContent).toBe("A BOLD CAPITAL WAIVER LINE");
  });
});

/** Inline runs as text: plain runs as they stand, "<b:...>" for bold, "<a:...>" for a link label. */
function runsOf(text: string): string | string[] {
  const result = renderInlineMarkup(text);
  if (typeof result === "string") return result;
  const { container } = render(<p>{result}</p>);
  return [...container.firstElementChild!.childNodes].map((node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.textContent ?? "";
    const el = node as HTMLElement;
    return el.tagName === "STRONG" ? `<b:${el.textContent}>` : `<a:${el.textContent}>`;
  });
}

describe("renderInlineMarkup", () => {
  test.each<[string, string, string | string[]]>([
    ["plain text comes back as the string", "just words", "just words"],
    ["an empty text is an empty string", "", ""],
    ["single asterisks mark nothing", "*not emphasis*", "*not emphasis*"],
    ["a bold span", "a **b** c", ["a ", "<b:b>", " c"]],
    ["bold alone", "**all**", ["<b:all>"]],
    ["the shortest bold span", "**a** and **b**", ["<b:a>", " and ", "<b:b>"]],
    ["an empty bold span is text", "**** x", "**** x"],
    ["an unclosed bold span is text", "**open", "**open"],
    ["a link shows its label only", "see [our site](https://example.com) now", ["see ", "<a:our site>", " now"]],
    ["a link needs a target", "[label]() x", "[label]() x"],
    ["the earlier span wins", "[l](t) **b**", ["<a:l>", " ", "<b:b>"]],
    ["bold wins a tie", "**[l](t)**", ["<b:[l](t)>"]],
    ["bold around a link's text", "[**x**](t)", ["<a:**x**>"]],
    ["bold never reaches across a line end", "**a\r b**", "**a\r b**"],
    ["a link never reaches across a line end", "[a\r b](t)", "[a\r b](t)"],
    ["runs on either side of a line end", "**a**\r **b**", ["<b:a>", "\r ", "<b:b>"]],
  ])("%s", (_name, text, expected) => {
    expect(runsOf(text)).toEqual(expected);
  });

  test("a link is no anchor and leads nowhere", () => {
    const { container } = render(<p>{renderInlineMarkup("[Privacy](https://example.com/privacy)")}</p>);
    expect(container.querySelector("a")).toBeNull();
    const label = container.querySelector("span");
    expect(label?.textContent).toBe("Privacy");
    expect(label?.className).toContain("underline");
    expect(container.textContent).not.toContain("example.com");
  });
});
