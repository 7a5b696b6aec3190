// A model's reply shown as Markdown. The reply is untrusted text: HTML in it is shown as the text it
// is, never as markup; only http, https and mailto links are links, and they open in the system's
// own program through the frame's opener; images are shown as their description.
import type { ComponentProps, MouseEvent, ReactNode } from "react";
import Markdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { openUrl } from "../../../core/frame/opener";

const LINK_SCHEMES = new Set(["http:", "https:", "mailto:"]);

/** The address a link may open, or null for any other scheme (javascript:, data:, relative...). */
export function openableHref(href: string | undefined): string | null {
  if (!href) return null;
  try {
    return LINK_SCHEMES.has(new URL(href).protocol) ? href : null;
  } catch {
    return null;
  }
}

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

const BLOCK_PARENTS = new Set(["root", "blockquote", "listItem", "footnoteDefinition"]);

/** Turns every raw HTML node of the Markdown tree into plain text (a paragraph where it stood alone). */
function htmlAsText() {
  const walk = (node: MdNode) => {
    if (!node.children) return;
    node.children = node.children.map((child) => {
      if (child.type !== "html") {
        walk(child);
        return child;
      }
      const textNode: MdNode = { type: "text", value: child.value ?? "" };
      return BLOCK_PARENTS.has(node.type) ? { type: "paragraph", children: [textNode] } : textNode;
    });
  };
  return (tree: MdNode) => walk(tree);
}

function ChatLink({ href, children }: ComponentProps<"a">) {
  const target = openableHref(href);
  if (target === null) return <span>{children}</span>;
  const open = (event: MouseEvent) => {
    event.preventDefault();
    openUrl(target).catch((error: unknown) => console.warn("Failed to open link:", error));
  };
  return (
    <a href={target} target="_blank" rel="noreferrer noopener" className="text-primary underline underline-offset-2" onClick={open}>
      {children}
    </a>
  );
}

// Every block takes the direction of its own first letters, so a reply that mixes an Arabic
// paragraph with an English one lays out each as it reads; list markers and quote bars sit at the
// start of the line either way.
const heading = ({ children }: { children?: ReactNode }) => (
  <p dir="auto" className="my-2 font-semibold">
    {children}
  </p>
);

const components: Components = {
  h1: heading,
  h2: heading,
  h3: heading,
  h4: heading,
  h5: heading,
  h6: heading,
  p: ({ children }) => (
    <p dir="auto" className="my-2 first:mt-0 last:mb-0">
      {children}
    </p>
  ),
  a: ({ href, children }) => <ChatLink href={href}>{children}</ChatLink>,
  img: ({ alt }) => (alt ? <span>{alt}</span> : null),
  ul: ({ children }) => (
    <ul dir="auto" className="my-2 list-disc ps-5">
      {children}
    </ul>
  ),
  ol: ({ children }) => (
    <ol dir="auto" className="my-2 list-decimal ps-5">
      {children}
    </ol>
  ),
  li: ({ children }) => (
    <li dir="auto" className="my-0.5">
      {children}
    </li>
  ),
  blockquote: ({ children }) => (
    <blockquote dir="auto" className="my-2 border-s-2 border-border ps-3 text-muted-foreground">
      {children}
    </blockquote>
  ),
  pre: ({ children }) => <pre className="my-2 overflow-x-auto rounded-md bg-muted p-3 text-xs">{children}</pre>,
  code: ({ children }) => <code className="rounded bg-muted px-1 py-0.5 font-mono text-[0.85em]">{children}</code>,
  table: ({ children }) => (
    <div className="my-2 overflow-x-auto" data-testid="chat-table">
      <table dir="auto" className="border-collapse text-xs">
        {children}
      </table>
    </div>
  ),
  th: ({ children }) => (
    <th dir="auto" className="border border-border px-2 py-1 text-start font-semibold">
      {children}
    </th>
  ),
  td: ({ children }) => (
    <td dir="auto" className="border border-border px-2 py-1 align-top">
      {children}
    </td>
  ),
  hr: () => <hr className="my-3 border-border" />,
};

/** One reply rendered as Markdown. */
export function ChatMarkdown({ text }: { text: string }) {
  return (
    <div className="text-sm leading-relaxed [overflow-wrap:anywhere]">
      <Markdown remarkPlugins={[remarkGfm, htmlAsText]} components={components} skipHtml={false}>
        {text}
      </Markdown>
    </div>
  );
}
