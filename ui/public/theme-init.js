// Sets the dark class before the first paint, so a writer who works in the dark never sees a light flash.
(function () {
  try {
    var stored = window.localStorage.getItem("tallowind-theme");
    var choice = stored ? stored : "system";
    var dark = choice === "dark" || (choice === "system" && window.matchMedia("(prefers-color-scheme: dark)").matches);
    if (dark) document.documentElement.classList.add("dark");
    else document.documentElement.classList.remove("dark");
  } catch (e) {
    // Storage cannot be read: the page starts light.
  }
})();
