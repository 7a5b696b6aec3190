// The running guided tour: `TourProvider` holds its steps and shows the current one; screens start a
// tour through `useTour`. Finishing or dismissing a tour stores that onboarding is completed.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { callCommand } from "../../core/commands";
import { TourPopover } from "./tour-popover";
import type { TourStep } from "./tour-steps";

interface TourContextValue {
  /** `byItself`: the tour starts without the writer asking at that moment, and waits for them. */
  startTour: (steps: TourStep[], options?: { byItself?: boolean }) => void;
  isActive: boolean;
}

const TourContext = createContext<TourContextValue>({ startTour: () => {}, isActive: false });

export function useTour(): TourContextValue {
  return useContext(TourContext);
}

interface TourState {
  steps: TourStep[];
  index: number;
  active: boolean;
  /** Changes with every start, so a replaced tour's popover is built afresh. */
  run: number;
  byItself: boolean;
}

export function TourProvider({ children, onComplete }: { children: ReactNode; onComplete: () => void }) {
  const [state, setState] = useState<TourState>({ steps: [], index: 0, active: false, run: 0, byItself: false });

  const startTour = useCallback((steps: TourStep[], options?: { byItself?: boolean }) => {
    setState((old) => ({ steps, index: 0, active: true, run: old.run + 1, byItself: options?.byItself ?? false }));
  }, []);

  const finish = useCallback(async () => {
    setState((old) => ({ steps: [], index: 0, active: false, run: old.run, byItself: false }));
    try {
      await callCommand("update_settings", { updates: { onboardingCompleted: true } });
    } catch {
      // Not stored: the dashboard tour comes back at the next start, which is all that is lost.
    }
    onComplete();
  }, [onComplete]);

  const next = () => {
    if (state.index >= state.steps.length - 1) void finish();
    else setState({ ...state, index: state.index + 1 });
  };

  const value = useMemo(() => ({ startTour, isActive: state.active }), [startTour, state.active]);
  const step = state.active ? state.steps[state.index] : undefined;

  return (
    <TourContext.Provider value={value}>
      {children}
      {step ? (
        <TourPopover
          key={state.run}
          step={step}
          index={state.index}
          count={state.steps.length}
          opensByItself={state.byItself}
          onNext={next}
          onFinish={() => void finish()}
        />
      ) : null}
    </TourContext.Provider>
  );
}
