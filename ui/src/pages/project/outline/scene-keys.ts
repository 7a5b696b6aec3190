// Stable keys for outline scenes, which carry no id of their own until the binder links them. A
// scene keeps its key while the same object stands in the outline (a reorder moves objects, it does
// not copy them), so rows and drag handles keep their place and focus.
const keys = new WeakMap<object, string>();
let counter = 0;

export function sceneKey(scene: object): string {
  let key = keys.get(scene);
  if (!key) {
    counter += 1;
    key = `scene-row-${counter}`;
    keys.set(scene, key);
  }
  return key;
}
