import { useEffect, useState } from "react";
import { rootFontSize } from "./ui-font-size";

/** The root element's font size, re-read on window resizes and on changes of its class or style. */
export function useRootFontSize(): number {
  const [size, setSize] = useState(rootFontSize);
  useEffect(() => {
    const update = () => setSize(rootFontSize());
    window.addEventListener("resize", update);
    const observer = new MutationObserver(update);
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["class", "style"] });
    update();
    return () => {
      window.removeEventListener("resize", update);
      observer.disconnect();
    };
  }, []);
  return size;
}
