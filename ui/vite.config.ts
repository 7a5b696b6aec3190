import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// Built files are named "/assets/<module>-<8-char tag>.<ext>"; pages and tabs are split into
// on-demand chunks named after their module, so a tab's code loads the first time it is opened.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    // A guard against a test that hangs, not a speed limit: screen tests that render a whole dialog
    // take several seconds when the machine is busy with other work.
    testTimeout: 30_000,
  },
});
