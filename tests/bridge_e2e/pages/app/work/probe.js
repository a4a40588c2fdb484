// What a document of the test panel sees of the desktop bridge, and how many pongs the shell's
// speech relay sends it. Loaded first in the head of every document, so the bridge, which runs
// at document start, must already have left its globals.
(function () {
  "use strict";
  var seen = {
    desktop: window.__ORVIK_DESKTOP__ === true,
    relay: window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__ === true,
    scope_guard: typeof window.__ovScopeTarget === "function",
    pongs: 0,
  };
  window.addEventListener("message", function (event) {
    if (event.data && event.data.type === "orvik.tts.pong") seen.pongs++;
  });

  // Waits for the first message of `type` from `source`.
  function next(type, source) {
    return new Promise(function (done) {
      window.addEventListener("message", function on(event) {
        if (event.source !== source || !event.data || event.data.type !== type) return;
        window.removeEventListener("message", on);
        done(event.data);
      });
    });
  }

  window.bridgeProbe = {seen: seen, next: next};
})();
