// Desktop bridge: runs at the start of every document of a shell window, in the top document
// and in every frame, before any script of the page. The build fills in the values between
// at-signs (render.mjs). Four independent parts; each returns quietly when it has nothing to do.

// Speech relay: the panels post their speech requests to their parent window, which in a
// top-level window is the window itself, so answering them here needs no code in the panels.
(function () {
  "use strict";
  var PAGE_API = @PAGE_API_GLOBAL@;
  var MAKER_DOMAIN = @MAKER_DOMAIN_LITERAL@;
  var MAX_TEXT = 400;
  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  if (window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__ORVIK_DESKTOP__ = true;

  // Undefined when the page API is missing or refuses the call at once: callers then treat
  // speech as unavailable and the page keeps its own.
  function invoke(cmd, args) {
    var api = window[PAGE_API];
    if (!api || !api.core || typeof api.core.invoke !== "function") return undefined;
    try {
      return api.core.invoke(cmd, args);
    } catch (_) {
      return undefined;
    }
  }

  function isTrustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new window.URL(origin).hostname;
    } catch (_) {
      return false;
    }
    return host === MAKER_DOMAIN || host.endsWith("." + MAKER_DOMAIN) || host === "localhost" ||
      host === "127.0.0.1";
  }

  // Asked once per page. Requests that arrive while the first answer is pending see false,
  // so a page never waits on the shell for speech.
  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var call = invoke("tts_available", {});
    if (!call || typeof call.then !== "function") {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return Promise.resolve(call).then(
      function (answer) {
        nativeTtsAvailable = !!answer;
        return nativeTtsAvailable;
      },
      function () {
        nativeTtsAvailable = false;
        return false;
      });
  }

  // Half a surrogate pair would reach the shell as an unpaired escape and the whole request
  // would be refused, so the cut steps back before a pair it would split.
  function cutText(text) {
    var cut = text.slice(0, MAX_TEXT);
    var last = cut.charCodeAt(cut.length - 1);
    var next = text.charCodeAt(cut.length);
    if (last >= 0xd800 && last <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) cut = cut.slice(0, -1);
    return cut.trim();
  }

  function speak(data) {
    var text = typeof data.text === "string" ? cutText(data.text) : "";
    if (text === "") return;
    var lang = typeof data.lang === "string" ? data.lang : "fa-IR";
    var rate = typeof data.rate === "number" && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
    probeNativeTts().then(function (available) {
      if (available) invoke("tts_speak", {text: text, lang: lang, rate: rate});
    });
  }

  function stop() {
    if (nativeTtsAvailable) invoke("tts_stop", {});
  }

  // No pong at all when speech is missing: the silence tells the page to use its own.
  function ping(data, event) {
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        var target = event.source || window;
        target.postMessage({type: "orvik.tts.pong"}, event.origin === "null" ? "*" : event.origin);
      } catch (_) {
      }
    });
  }

  var handlers = {"orvik.tts.speak": speak, "orvik.tts.stop": stop, "orvik.tts.ping": ping};

  window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data.type !== "string" || data.type.indexOf("orvik.tts.") !== 0) return;
    if (!isTrustedOrigin(event.origin)) return;
    if (!Object.prototype.hasOwnProperty.call(handlers, data.type)) return;
    handlers[data.type](data, event);
  });
})();

// Launcher scope guard: some panels do not know their path prefix and send the window to the
// host's root, which shows the suite's launcher instead of the window's own panel.
(function () {
  "use strict";
  var KEEP_PARAMS = ["auth", "next", "redirect", "share", "orvik_sso", "signin", "login", "ticket"];
  var LAUNCHER_ENTRIES = ["", "/", "/index.html", "/index.htm", "/home"];
  var EXEMPT_PANEL = "/app/browser";
  var BOUNCE_KEY = "orvik.scope.bounce";
  var BOUNCE_WINDOW_MS = 15000;
  var MAX_STORED_BOUNCES = 3;
  var MAX_CARRIED_BOUNCES = 2;

  function isLauncherEntry(path) {
    return LAUNCHER_ENTRIES.indexOf(path) !== -1;
  }

  // URL.origin is "null" for every non-special scheme, so comparing it would make unrelated
  // addresses look alike; scheme and host-with-port are compared instead.
  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.host === b.host;
  }

  // The address to send the window back to, or "" to leave it alone. Pure and total.
  function scopeTarget(start, here, referrer) {
    try {
      var startUrl = new window.URL(start);
      var hereUrl = new window.URL(here);
      if (!sameOrigin(hereUrl, startUrl)) return "";
      var panel = /^\/app\/([^\/]+)/.exec(startUrl.pathname);
      if (!panel) return "";
      var ownPanel = "/app/" + panel[1];
      if (ownPanel === EXEMPT_PANEL) return "";
      var path = hereUrl.pathname;
      if (path === ownPanel || path.indexOf(ownPanel + "/") === 0) return "";
      // Sign-in and hand-off addresses find their way back to the panel by themselves.
      for (var i = 0; i < KEEP_PARAMS.length; i++) {
        if (hereUrl.searchParams.has(KEEP_PARAMS[i])) return "";
      }
      if (isLauncherEntry(path)) return startUrl.href;
      if (referrer) {
        var from;
        try {
          from = new window.URL(referrer);
        } catch (_) {
          return "";
        }
        if (sameOrigin(from, startUrl) && isLauncherEntry(from.pathname)) return startUrl.href;
      }
      return "";
    } catch (_) {
      return "";
    }
  }

  // Fallback when session storage is unusable: the count rides in the address the guard makes.
  function bounceCarried(here, target) {
    var carried = /[?&]ovb=(\d+)/.exec(here);
    var seen = carried ? Number(carried[1]) | 0 : 0;
    if (seen >= MAX_CARRIED_BOUNCES) return;
    try {
      var next = new window.URL(target);
      next.searchParams.set("ovb", String(seen + 1));
      window.location.replace(next.href);
    } catch (_) {
    }
  }

  if (window.__OV_SCOPE_GUARD__) return;
  window.__OV_SCOPE_GUARD__ = true;
  window.__ovScopeTarget = scopeTarget;

  // Whatever goes wrong, the page loads as it would without the guard.
  try {
    if (window.top !== window) return;
    var start = window.__OV_PANEL_URL;
    if (typeof start !== "string" || start === "") return;
    var here = String(window.location.href);
    var referrer = "";
    try {
      referrer = String(window.document.referrer || "");
    } catch (_) {
    }
    var target = scopeTarget(start, here, referrer);
    if (target === "") return;

    // The limit keeps a start address that itself leads to the launcher from looping.
    var now = Date.now();
    try {
      var count = 0;
      var stored = window.sessionStorage.getItem(BOUNCE_KEY);
      if (stored) {
        var last = JSON.parse(stored);
        if (last && typeof last === "object" && typeof last.t === "number" &&
            now - last.t < BOUNCE_WINDOW_MS && typeof last.n === "number") {
          count = last.n | 0;
        }
      }
      if (count >= MAX_STORED_BOUNCES) return;
      window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({n: count + 1, t: now}));
    } catch (_) {
      bounceCarried(here, target);
      return;
    }
    window.location.replace(target);
  } catch (_) {
  }
})();

// Catalogue install relay: on the catalogue panel, answers the page's install protocol by
// streaming the installer from the service into the shell, so the page never sees a save dialog.
(function () {
  "use strict";
  var PAGE_API = @PAGE_API_GLOBAL@;
  var INTERNALS = @PAGE_API_INTERNALS@;
  var MAKER_DOMAIN_PATTERN = @MAKER_DOMAIN_PATTERN_LITERAL@;
  var CATALOGUE_PATH = "/app/sendal-desktop";
  var BATCH_BYTES = 2097152;
  var SLICE_BYTES = 32768;
  var PROGRESS_EVERY_MS = 500;
  var SIZE_TOLERANCE = 4096;
  var ADDRESS_RULE = new RegExp("^https://(?:[a-z0-9-]+\\.)*" + MAKER_DOMAIN_PATTERN + "/", "i");

  var path = window.location.pathname;
  if (path !== CATALOGUE_PATH && path.indexOf(CATALOGUE_PATH + "/") !== 0) return;
  if (!window[PAGE_API] && !window[INTERNALS]) return;

  // The shell keeps one catalogue download, so at most one job runs: from its creation to its
  // final state reply.
  var jobs = new Map();

  function callShell(cmd, args) {
    return new Promise(function (resolve) {
      var api = window[PAGE_API];
      if (api && api.core && typeof api.core.invoke === "function") {
        resolve(api.core.invoke(cmd, args));
        return;
      }
      var ipc = window[INTERNALS];
      if (ipc && typeof ipc.invoke === "function") {
        resolve(ipc.invoke(cmd, args));
        return;
      }
      throw new Error("no shell");
    });
  }

  function reply(op, fields) {
    var message = {orvikSendalReply: 1, op: op};
    for (var name in fields) message[name] = fields[name];
    try {
      window.postMessage(message, window.location.origin);
    } catch (_) {
    }
  }

  // A command's error string arrives unchanged, whether it comes as an Error or as the text.
  function reasonOf(error) {
    if (error !== null && typeof error === "object" && typeof error.message === "string") {
      return error.message;
    }
    try {
      return String(error);
    } catch (_) {
      return "error";
    }
  }

  function textOf(value) {
    return value === undefined || value === null ? "" : String(value);
  }

  // Throws on a percent-escape that does not decode.
  function fileNameOf(address, key) {
    var bare = address.split(/[?#]/)[0];
    var name = bare.slice(bare.lastIndexOf("/") + 1);
    if (name === "") name = String(key) + ".exe";
    return decodeURIComponent(name);
  }

  // fetch hands over the decoded body, so Content-Length counts the bytes received only when
  // the response is known to carry no content encoding; otherwise the total stays unknown.
  function beginTotalOf(response) {
    var encoding = response.headers.get("content-encoding");
    if (response.type !== "basic" && encoding === null) return 0;
    if (encoding !== null && !/^\s*(identity\s*)?$/i.test(encoding)) return 0;
    var length = Number(response.headers.get("content-length"));
    return Number.isSafeInteger(length) && length > 0 ? length : 0;
  }

  function base64Of(bytes) {
    var binary = [];
    for (var at = 0; at < bytes.length; at += SLICE_BYTES) {
      binary.push(String.fromCharCode.apply(null, bytes.subarray(at, at + SLICE_BYTES)));
    }
    return window.btoa(binary.join(""));
  }

  function fail(key, job, error) {
    var wasCancelled = job.cancelled;
    if (jobs.get(key) === job) jobs.delete(key);
    callShell("orvik_sendal_cancel", {}).then(null, function () {});
    reply("state", {key: key, state: wasCancelled ? "cancelled" : "failed", reason: reasonOf(error)});
  }

  async function download(key, job, address, fileName, request) {
    var catalogueSize =
      typeof request.size === "number" && Number.isFinite(request.size) ? request.size : 0;
    var init = {credentials: "include"};
    if (job.abort) init.signal = job.abort.signal;
    var response = await window.fetch(address, init);
    if (!response.ok || !response.body) throw new Error("download " + response.status);

    var beginTotal = beginTotalOf(response);
    var progressTotal = beginTotal || catalogueSize;
    var received = 0;
    var reportedAt = Date.now();
    var reportedBytes = 0;
    var pieces = [];
    var buffered = 0;

    function sendBatch() {
      var bytes = new Uint8Array(buffered);
      var offset = 0;
      for (var i = 0; i < pieces.length; i++) {
        bytes.set(pieces[i], offset);
        offset += pieces[i].length;
      }
      pieces = [];
      buffered = 0;
      return callShell("orvik_sendal_chunk", {data: base64Of(bytes)});
    }

    await callShell("orvik_sendal_begin", {filename: fileName, total: beginTotal || null});
    var reader = response.body.getReader();
    for (;;) {
      var step = await reader.read();
      if (job.cancelled) throw new Error("cancelled");
      if (step.done) {
        if (buffered > 0) await sendBatch();
        break;
      }
      pieces.push(step.value);
      buffered += step.value.length;
      received += step.value.length;
      var now = Date.now();
      if (now - reportedAt >= PROGRESS_EVERY_MS) {
        var rate = (received - reportedBytes) * 1000 / (now - reportedAt);
        reply("progress", {key: key, received: received, total: progressTotal, rate: rate});
        reportedAt = now;
        reportedBytes = received;
      }
      // One batch in flight at a time; reading waits, so memory holds about one batch.
      if (buffered >= BATCH_BYTES) await sendBatch();
    }

    reply("progress", {key: key, received: received, total: progressTotal || received, rate: 0});
    reply("state", {key: key, state: "verifying"});
    if (catalogueSize !== 0 && Math.abs(received - catalogueSize) > SIZE_TOLERANCE) {
      throw new Error("size differs from the catalogue");
    }
    reply("state", {key: key, state: "installing"});
    var kind = request.kind === undefined || request.kind === null || request.kind === "" ? null
                                                                                           : request.kind;
    var answer = await callShell("orvik_sendal_install", {kind: kind});
    jobs.delete(key);
    if (answer && answer.exit === 0) {
      var path = typeof answer.path === "string" ? answer.path : "";
      reply("state", {key: key, state: "installed", path: path});
    } else {
      var code = answer && answer.exit !== undefined && answer.exit !== null ? answer.exit : "?";
      reply("state", {key: key, state: "failed", reason: "installer exit " + code});
    }
  }

  function install(request) {
    var key = request.key;
    if (jobs.has(key)) return;
    if (jobs.size > 0) {
      reply("state", {key: key, state: "failed", reason: "another install is running"});
      return;
    }
    var address = textOf(request.url);
    try {
      address = new window.URL(address, window.location.href).href;
    } catch (_) {
    }
    if (!ADDRESS_RULE.test(address)) {
      reply("state", {key: key, state: "failed", reason: "not a Orvik address"});
      return;
    }
    var job = {cancelled: false, abort: null};
    if (typeof window.AbortController === "function") job.abort = new window.AbortController();
    jobs.set(key, job);
    var fileName;
    try {
      fileName = fileNameOf(address, key);
    } catch (_) {
      fail(key, job, new Error("bad file name"));
      return;
    }
    reply("state", {key: key, state: "downloading"});
    download(key, job, address, fileName, request).then(null, function (error) {
      fail(key, job, error);
    });
  }

  function cancel(request) {
    var job = jobs.get(request.key);
    if (!job) return;
    job.cancelled = true;
    try {
      if (job.abort) job.abort.abort();
    } catch (_) {
    }
  }

  function listInstalled(request) {
    callShell("orvik_sendal_installed", {}).then(
      function (apps) {
        reply("installed", {id: request.id, apps: apps === null || apps === undefined ? [] : apps});
      },
      function () {
        reply("installed", {id: request.id, apps: []});
      });
  }

  function launch(request) {
    callShell("orvik_sendal_launch", {path: textOf(request.path)}).then(
      function () {
        reply("launched", {id: request.id});
      },
      function (error) {
        reply("launched", {id: request.id, error: reasonOf(error)});
      });
  }

  var handlers = {
    hello: function () {
      reply("hello", {ok: true});
    },
    installed: listInstalled,
    launch: launch,
    cancel: cancel,
    install: install,
  };

  window.addEventListener("message", function (event) {
    if (event.source !== window) return;
    var request = event.data;
    if (!request || typeof request !== "object" || request.orvikSendal !== 1) return;
    if (typeof request.op !== "string" || !Object.prototype.hasOwnProperty.call(handlers, request.op)) {
      return;
    }
    handlers[request.op](request);
  });
  reply("hello", {ok: true});
})();

// Splash-ready signal: tells the shell the page is loaded and painted, so the splash can give
// way to the main window. A page that needs longer opts out and signals by itself.
(function () {
  "use strict";
  var INTERNALS = @PAGE_API_INTERNALS@;
  var READY_DELAY_MS = 120;

  var ipc = window[INTERNALS];
  if (!ipc || typeof ipc.invoke !== "function" || window.top !== window) return;

  function signal() {
    try {
      var call = ipc.invoke("orvik_app_ready");
      if (call && typeof call.then === "function") call.then(null, function () {});
    } catch (_) {
    }
  }

  // Looked for only now, after the load, so an opt-out that the page's scripts add counts too.
  // The main window is hidden until the splash gives way, and a hidden page gets no animation
  // frames: waiting for one there would keep the splash up until the gate's time-out.
  function ready() {
    if (window.document.querySelector('meta[name="orvik-splash"][content="manual"]')) return;
    var later = function () {
      window.setTimeout(signal, READY_DELAY_MS);
    };
    if (window.document.visibilityState === "hidden") later();
    else window.requestAnimationFrame(later);
  }

  if (window.document.readyState === "complete") ready();
  else window.addEventListener("load", ready, {once: true});
})();
