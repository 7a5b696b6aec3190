// Where a chapter switch waits on the engine inside the page's script: every read of a layout figure
// (which makes the engine lay the page out first when something changed) and every write of a
// field's text, timed and counted by name into window.__layoutReads, which bench/switch-page.js
// empties at each switch's key and hands back with its timings. One expression, comments only on
// whole lines; for a look at a switch, not for the figures to compare (the wrappers cost a little).
(() => {
  const reads = () => window.__layoutReads ?? (window.__layoutReads = {});
  const timed = (name, call) => {
    const start = performance.now();
    try {
      return call();
    } finally {
      const entry = reads()[name] ?? (reads()[name] = [0, 0]);
      entry[0] += 1;
      entry[1] += performance.now() - start;
    }
  };
  const wrapGetter = (proto, property) => {
    const descriptor = Object.getOwnPropertyDescriptor(proto, property);
    if (!descriptor?.get) return;
    Object.defineProperty(proto, property, {
      ...descriptor,
      get() {
        return timed(property, () => descriptor.get.call(this));
      },
    });
  };
  const wrapSetter = (proto, property) => {
    const descriptor = Object.getOwnPropertyDescriptor(proto, property);
    if (!descriptor?.set) return;
    Object.defineProperty(proto, property, {
      ...descriptor,
      set(value) {
        timed(`set ${proto === HTMLTextAreaElement.prototype ? "textarea." : ""}${property}`, () => descriptor.set.call(this, value));
      },
    });
  };
  for (const property of ["offsetWidth", "offsetHeight", "offsetTop", "offsetLeft"]) wrapGetter(HTMLElement.prototype, property);
  for (const property of ["scrollHeight", "scrollWidth", "clientHeight", "clientWidth", "scrollTop"]) wrapGetter(Element.prototype, property);
  wrapSetter(Element.prototype, "scrollTop");
  for (const property of ["value", "defaultValue"]) wrapSetter(HTMLTextAreaElement.prototype, property);
  for (const method of ["getBoundingClientRect", "getClientRects", "focus"]) {
    const proto = method === "focus" ? HTMLElement.prototype : Element.prototype;
    const original = proto[method];
    proto[method] = function (...args) {
      return timed(method, () => original.apply(this, args));
    };
  }
  const computed = window.getComputedStyle;
  window.getComputedStyle = (...args) => timed("getComputedStyle", () => computed(...args));
  return true;
})()
