// The two gentle hints in the editor's corner: overused words and a flat sentence rhythm. They look
// at the text 3 seconds after typing stops, from 500 words up, and can be dismissed per chapter or
// switched off.
import { ChevronDown } from "lucide-react";
import { useDeferredValue, useEffect, useMemo, useState, type ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { Tooltip } from "../../../components/ui/tooltip";
import { joinClassNames } from "../../../lib/join-class-names";
import { useDraft } from "./draft-provider";
import {
  crutchKeys,
  HINT_DELAY_MS,
  monotoneRhythm,
  namesToIgnore,
  overusedWords,
  readHintState,
  RHYTHM_KEYS,
  storeDismissed,
  storeHidden,
  type HintKeys,
} from "./writing-aids";

function sessionStore(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}
function lastingStore(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** One hint's dismissals for the open node, read when its keys change. */
function useHintSwitch(keys: HintKeys, nodeId: string | null) {
  const [state, setState] = useState(() => read(keys));
  useEffect(() => setState(read(keys)), [keys]);
  const off = nodeId === null || state.hidden || state.dismissed.includes(nodeId);
  const dismiss = () => {
    if (!nodeId) return;
    const dismissed = [...state.dismissed, nodeId];
    const session = sessionStore();
    if (session) storeDismissed(keys, session, dismissed);
    setState({ ...state, dismissed });
  };
  const hide = () => {
    const lasting = lastingStore();
    if (lasting) storeHidden(keys, lasting);
    setState({ ...state, hidden: true });
  };
  return { off, dismiss, hide };
}

function read(keys: HintKeys) {
  const session = sessionStore();
  const lasting = lastingStore();
  if (!session || !lasting) return { dismissed: [] as string[], hidden: false };
  return readHintState(keys, session, lasting);
}

/** The editor text as it stood 3 seconds after the last change; a switch of node shows at once. */
function useSettledText(nodeId: string | null, text: string): string {
  const [settled, setSettled] = useState({ nodeId, text });
  useEffect(() => {
    if (settled.nodeId !== nodeId) {
      setSettled({ nodeId, text });
      return undefined;
    }
    const timer = setTimeout(() => setSettled({ nodeId, text }), HINT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [nodeId, text, settled.nodeId]);
  return settled.nodeId === nodeId ? settled.text : text;
}

export function GutterHints() {
  const { projectId, nodes, selectedId, text, characters } = useDraft();
  const settled = useSettledText(selectedId, text);
  // Read at a lower priority than the switch that brought the text: the new chapter's text is
  // painted first, its hints in the render that follows (until then the last chapter's are not shown).
  const readText = useDeferredValue(settled);
  const readNode = useDeferredValue(selectedId);
  const ignore = useMemo(() => namesToIgnore(characters), [characters]);
  const words = useMemo(() => overusedWords(readText, ignore), [readText, ignore]);
  const rhythm = useMemo(() => monotoneRhythm(readText), [readText]);
  const crutchStore = useMemo(() => crutchKeys(projectId), [projectId]);
  const crutch = useHintSwitch(crutchStore, selectedId);
  const flat = useHintSwitch(RHYTHM_KEYS, selectedId);
  const [open, setOpen] = useState<"crutch" | "rhythm" | null>(null);

  if (nodes.length === 0 || readNode !== selectedId) return null;
  const showCrutch = !crutch.off && words.length > 0;
  const showRhythm = !flat.off && rhythm !== null;
  if (!showCrutch && !showRhythm) return null;

  const pill = "rounded-full border bg-popover px-3 py-1 text-xs shadow-sm hover:bg-accent";
  // Collapsed, the pills float in the editor's corner; an opened hint takes a row of its own below
  // the text, so it never covers the prose. Either way they keep clear of the window's floating
  // Quick Capture button at the lower right.
  const place = open === null ? "pointer-events-none absolute right-20 bottom-4" : "shrink-0 border-t bg-background px-4 py-2 pe-20";
  return (
    <div className={joinClassNames(place, "flex flex-col items-end gap-2")} data-testid="gutter-hints">
      {showRhythm ? (
        <div className="pointer-events-auto">
          {open === "rhythm" ? (
            <HintPanel title="Sentence rhythm" onCollapse={() => setOpen(null)}>
              <p className="text-xs text-muted-foreground">
                Your sentences are running about the same length (avg {rhythm.averageLength}, low variance). Flat rhythm reads slow. Try
                breaking up a long stretch with a short punch, or letting one sentence run long for contrast.
              </p>
              <p className="mt-2 flex gap-3 text-xs">
                <span>avg {rhythm.averageLength}w</span>
                <span>
                  range {rhythm.shortest}-{rhythm.longest}
                </span>
                <span>stddev {rhythm.variance}</span>
              </p>
              <div className="mt-2 flex flex-wrap gap-1">
                <Button size="sm" variant="outline" onClick={() => (flat.dismiss(), setOpen(null))}>
                  Dismiss for this chapter
                </Button>
                <Button size="sm" variant="ghost" onClick={() => (flat.hide(), setOpen(null))}>
                  Don't show rhythm signals
                </Button>
              </div>
            </HintPanel>
          ) : (
            <Tooltip content="This chapter's sentences are all about the same length" side="left">
              <button type="button" className={pill} onClick={() => setOpen("rhythm")}>
                Monotone rhythm
              </button>
            </Tooltip>
          )}
        </div>
      ) : null}
      {showCrutch ? (
        <div className="pointer-events-auto">
          {open === "crutch" ? (
            <HintPanel title="Overused words" onCollapse={() => setOpen(null)}>
              <ul className="flex flex-col gap-0.5">
                {words.map((w) => (
                  <li key={w.word} className="flex justify-between text-xs">
                    <span>{w.word}</span>
                    <span className="text-muted-foreground">{w.count}×</span>
                  </li>
                ))}
              </ul>
              <div className="mt-2 flex flex-wrap gap-1">
                <Button size="sm" variant="outline" onClick={() => (crutch.dismiss(), setOpen(null))}>
                  Dismiss for this chapter
                </Button>
                <Button size="sm" variant="ghost" onClick={() => (crutch.hide(), setOpen(null))}>
                  Don't show crutch signals in this project
                </Button>
              </div>
            </HintPanel>
          ) : (
            <Tooltip content="Show overused words in this chapter" side="left">
              <button type="button" className={pill} onClick={() => setOpen("crutch")}>
                {words.length} crutch{words.length === 1 ? "" : "es"} in this chapter
              </button>
            </Tooltip>
          )}
        </div>
      ) : null}
    </div>
  );
}

/** An opened hint: its title with a collapse button above its content. */
function HintPanel({ title, onCollapse, children }: { title: string; onCollapse: () => void; children: ReactNode }) {
  return (
    <div className="w-72 rounded-lg border bg-popover p-3 text-sm text-popover-foreground shadow-lg" role="region" aria-label={title}>
      <div className="mb-1 flex items-center">
        <p className="flex-1 font-medium">{title}</p>
        <Tooltip content="Collapse" side="left">
          <Button variant="ghost" size="icon" className="h-6 w-6" aria-label="Collapse" onClick={onCollapse}>
            <ChevronDown className="h-3.5 w-3.5" aria-hidden="true" />
          </Button>
        </Tooltip>
      </div>
      {children}
    </div>
  );
}
