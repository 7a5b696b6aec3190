// One object of operations for a provider's whole mount, each entry calling the operation of the
// last render: the parts that take it never redraw because an operation was made again.

type Calls = Record<string, (...args: unknown[]) => unknown>;

/** Forwards every function entry of what `read` returns now; the entries named in `nested` forward one level down. */
export function forwardCalls<T extends object>(read: () => T, nested: readonly (keyof T & string)[] = []): T {
  const stable = {} as Record<string, unknown>;
  for (const key of Object.keys(read())) {
    if ((nested as readonly string[]).includes(key)) {
      stable[key] = forwardCalls(() => (read() as Record<string, object>)[key]);
    } else {
      stable[key] = (...args: unknown[]) => (read() as unknown as Calls)[key](...args);
    }
  }
  return stable as T;
}
