import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { AppRoot } from "./shell/app-root";
import { interceptExternalLinks } from "./core/frame/opener";
import { installContextMenuRule } from "./shell/context-menu-rule";
import { preloadForAddress } from "./shell/lazy-pages";
import { installUndoRedo } from "./shell/undo-redo";

installContextMenuRule();
installUndoRedo();
interceptExternalLinks();
preloadForAddress(window.location.pathname, window.location.search);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
