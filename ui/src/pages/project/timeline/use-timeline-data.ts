// What the Timeline tab reads and writes: the events, binder nodes and characters of one project,
// and the saving, deleting, reordering and syncing of events. An answer that arrives after the
// workspace moved to another book is dropped, so one book's records never show in another's tab.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Chapter } from "../../../core/records/chapters";
import type { TimelineEvent } from "../../../core/records/timeline-events";
import { characterChoices, createInput, reorderedSortOrders, updateInput, type CharacterChoice, type EventForm } from "./timeline-events";
import { syncNotice, syncTimeline } from "./timeline-sync";

export function useTimelineData(projectId: string) {
  const [events, setEvents] = useState<TimelineEvent[]>([]);
  const [nodes, setNodes] = useState<Chapter[]>([]);
  const [characters, setCharacters] = useState<CharacterChoice[]>([]);
  const [loading, setLoading] = useState(true);
  const [syncing, setSyncing] = useState(false);
  const current = useRef(projectId);
  current.current = projectId;
  // The newest order on screen, which the next move starts from even while earlier moves are still
  // being saved; `moves` counts the moves made, `unsaved` those whose saves have not finished, and
  // `saving` chains the saves so that each move's are sent after the one before.
  const shown = useRef<TimelineEvent[]>([]);
  const moves = useRef(0);
  const unsaved = useRef(0);
  const saving = useRef<Promise<void>>(Promise.resolve());
  const showEvents = useCallback((next: TimelineEvent[]) => {
    shown.current = next;
    setEvents(next);
  }, []);

  const load = useCallback(async (forProject: string) => {
    const movesBefore = moves.current;
    try {
      const [loadedEvents, loadedNodes, loadedCharacters] = await Promise.all([
        callCommand("list_timeline_events", { projectId: forProject }),
        callCommand("list_chapters", { projectId: forProject }),
        callCommand("list_characters", { projectId: forProject }),
      ]);
      if (current.current !== forProject) return;
      // A move made while this read ran is newer than what it read; that move reads back itself.
      if (moves.current === movesBefore) showEvents(loadedEvents);
      setNodes(loadedNodes);
      setCharacters(characterChoices(loadedCharacters));
    } catch (error) {
      if (current.current !== forProject) return;
      reportFailure(error, { failure: "Failed to load timeline" });
    } finally {
      if (current.current === forProject) setLoading(false);
    }
  }, [showEvents]);

  useEffect(() => {
    // Another book shows nothing of the previous one while its own records load.
    showEvents([]);
    setNodes([]);
    setCharacters([]);
    setLoading(true);
    void load(projectId);
  }, [projectId, load, showEvents]);

  const reload = useCallback(() => load(current.current), [load]);

  /** Saves the dialog's form; answers whether it was saved. */
  const save = useCallback(
    async (form: EventForm, editing: TimelineEvent | null): Promise<boolean> => {
      const forProject = current.current;
      try {
        if (editing) {
          await callCommand("update_timeline_event", { id: editing.id, input: updateInput(form) });
          notify.success("Event updated");
        } else {
          await callCommand("create_timeline_event", { input: createInput(forProject, form) });
          notify.success("Event created");
        }
      } catch (error) {
        reportFailure(error, { failure: "Failed to save timeline event", notice: "Failed to save event", withReason: true });
        return false;
      }
      await load(forProject);
      return true;
    },
    [load],
  );

  const remove = useCallback(
    async (event: TimelineEvent) => {
      if (!window.confirm(`Delete "${event.title}"?`)) return;
      const deleted = await callOrReport("delete_timeline_event", { id: event.id }, { failure: "Failed to delete event" });
      if (!deleted.ok) return;
      notify.success("Event deleted");
      await load(event.projectId);
    },
    [load],
  );

  /**
   * Moves an event to where another stands, shown at once and saved event by event. A move made
   * before the previous one is saved starts from the order on screen, and its saves follow the
   * previous ones, so the stored order ends as the last move left it.
   */
  const reorder = useCallback(
    (movedId: string, overId: string): Promise<void> => {
      const forProject = current.current;
      const changes = reorderedSortOrders(shown.current, movedId, overId);
      if (changes.length === 0) return saving.current;
      const orderOf = new Map(changes.map((c) => [c.id, c.sortOrder]));
      showEvents(
        shown.current.map((e) => ({ ...e, sortOrder: orderOf.get(e.id) ?? e.sortOrder })).sort((a, b) => a.sortOrder - b.sortOrder),
      );
      moves.current += 1;
      unsaved.current += 1;
      saving.current = saving.current.then(async () => {
        try {
          for (const change of changes) {
            await callCommand("update_timeline_event", { id: change.id, input: { sortOrder: change.sortOrder } });
          }
        } catch (error) {
          reportFailure(error, { failure: "Failed to save the new order" });
        }
        unsaved.current -= 1;
        // Only the last move reads the stored order back: an earlier read would miss the later saves.
        if (unsaved.current === 0) await load(forProject);
      });
      return saving.current;
    },
    [load, showEvents],
  );

  const sync = useCallback(async () => {
    const forProject = current.current;
    setSyncing(true);
    try {
      const counts = await syncTimeline(forProject, {
        listEvents: () => callCommand("list_timeline_events", { projectId: forProject }),
        listChapters: () => callCommand("list_chapters", { projectId: forProject }),
        getOutline: async () => (await callCommand("get_project", { id: forProject })).outline,
        listWorldItems: () => callCommand("list_worldbuilding_items", { projectId: forProject }),
        createEvent: (input) => callCommand("create_timeline_event", { input }),
      });
      const notice = syncNotice(counts);
      if (notice.kind === "info") notify.info(notice.text);
      else notify.success(notice.text);
      await load(forProject);
    } catch (error) {
      reportFailure(error, {
        failure: "Timeline sync failed",
        // A fault of the interface itself says what it is; a failed command gets the fixed text.
        notice: (e) => (e instanceof Error ? e.message : "Timeline sync failed"),
      });
    } finally {
      setSyncing(false);
    }
  }, [load]);

  return { events, nodes, characters, loading, syncing, reload, save, remove, reorder, sync };
}
