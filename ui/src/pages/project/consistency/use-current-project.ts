// Which book the tab shows now, for work that finishes later: an answer that arrives after the
// writer moved to another book (or left the tab) is dropped instead of shown in the wrong book.
import { useEffect, useRef, useState } from "react";

export interface CurrentProject {
  /** Whether the tab still shows this book. */
  is(projectId: string): boolean;
}

export function useCurrentProject(projectId: string): CurrentProject {
  const shown = useRef<string | null>(null);
  useEffect(() => {
    shown.current = projectId;
    return () => {
      shown.current = null;
    };
  }, [projectId]);
  const [current] = useState<CurrentProject>(() => ({ is: (id) => shown.current === id }));
  return current;
}
