// A small page environment for the bridge script: just the window, document, storage, timers,
// messages, fetch and page API that the script touches, with a clock the test moves by hand.
// Each page gets a fresh node:vm context, so one test never sees another's globals.
import {readFileSync} from "node:fs";
import vm from "node:vm";
import {readPageApiNames, renderBridge} from "../../src/main/bridge/render.mjs";

export const TEST_DOMAIN = "vendor.test";
const pageApiHeader = readFileSync(new URL("../../src/framework/page_api.h", import.meta.url), "utf8");
export const PAGE_API = readPageApiNames(pageApiHeader);
export const bridgeScript = renderBridge({pageApiHeader, makerDomain: TEST_DOMAIN});

// Lets every pending promise callback and stream read run.
export async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setImmediate(resolve));
}

export class Clock {
  constructor(now = Date.UTC(2026, 0, 1)) {
    this.now = now;
    this.timers = [];
    this.frames = [];
  }
  setTimeout(fn, ms = 0) {
    this.timers.push({at: this.now + Math.max(0, Number(ms) || 0), fn});
    return this.timers.length;
  }
  // Moves the clock; timers fire in the order they fall due.
  advance(ms) {
    const end = this.now + ms;
    for (;;) {
      const due = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      this.timers.splice(this.timers.indexOf(due), 1);
      this.now = Math.max(this.now, due.at);
      due.fn();
    }
    this.now = end;
  }
  requestAnimationFrame(fn) {
    this.frames.push(fn);
    return this.frames.length;
  }
  // Paints one frame: runs the callbacks that were waiting for it.
  frame() {
    const waiting = this.frames.splice(0);
    for (const fn of waiting) fn(this.now);
  }
}

// Session storage in the three forms a page may meet: working, refusing access, or missing.
export function makeStorage(mode = "working") {
  const entries = new Map();
  return {
    mode,
    entries,
    api: {
      getItem: (k) => (entries.has(k) ? entries.get(k) : null),
      setItem: (k, v) => void entries.set(k, String(v)),
      removeItem: (k) => void entries.delete(k),
    },
  };
}

// The shell side of the page API: answers by command name and logs every call as the framework
// would see it (arguments JSON-encoded).
export class Shell {
  constructor() {
    this.calls = [];
    this.handlers = new Map();
  }
  on(cmd, handler) {
    this.handlers.set(cmd, handler);
    return this;
  }
  invoke(via, cmd, args, argc) {
    this.calls.push({via, cmd, args: args === undefined ? undefined : JSON.parse(JSON.stringify(args)), argc});
    const handler = this.handlers.get(cmd);
    if (!handler) return Promise.resolve(null);
    try {
      return Promise.resolve(handler(args));
    } catch (error) {
      return Promise.reject(error);
    }
  }
  named(cmd) {
    return this.calls.filter((c) => c.cmd === cmd);
  }
}

// A promise the test resolves or rejects when it chooses.
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return {promise, resolve, reject};
}

// An event target in the shape of the window's.
function makeEventTarget(target) {
  const listeners = new Map();
  target.addEventListener = (type, fn, options) => {
    const list = listeners.get(type) ?? [];
    list.push({fn, once: Boolean(options && options.once)});
    listeners.set(type, list);
  };
  target.removeEventListener = (type, fn) => {
    listeners.set(type, (listeners.get(type) ?? []).filter((l) => l.fn !== fn));
  };
  target.dispatch = (type, event) => {
    for (const l of [...(listeners.get(type) ?? [])]) {
      if (l.once) target.removeEventListener(type, l.fn);
      l.fn(event);
    }
  };
  target.listenerCount = (type) => (listeners.get(type) ?? []).length;
}

// Another window (a frame or a parent) that only records what is posted to it.
export function makeOtherWindow(origin) {
  const other = {origin, posted: []};
  other.postMessage = (data, targetOrigin) => other.posted.push({data: structuredClone(data), targetOrigin});
  return other;
}

function checkTargetOrigin(targetOrigin) {
  if (targetOrigin === "*" || targetOrigin === "/") return;
  try {
    new URL(targetOrigin);
  } catch {
    throw new SyntaxError(`Invalid target origin '${targetOrigin}' in a call to 'postMessage'.`);
  }
}

// One document in a fresh context.
//   href, referrer (text, or a function that throws), top (false: the document is a frame),
//   readyState, storage (from makeStorage; shared across pages of one window), clock (shared
//   too), shell (or null: no page API at all), pageApi / internals (false: that object is
//   missing), panelUrl (window.__OV_PANEL_URL, undefined: not set), fetch (url, init) =>
//   response, abortable (false: no AbortController), metas ([{name, content}]), visibility
//   (document.visibilityState, default "visible").
export function makePage(options = {}) {
  const clock = options.clock ?? new Clock();
  const shell = options.shell === undefined ? new Shell() : options.shell;
  const url = new URL(options.href ?? "https://panel.vendor.test/app/work");
  const storage = options.storage ?? makeStorage("working");
  const metas = (options.metas ?? []).map((attrs) => ({tag: "meta", attrs}));

  const win = {};
  makeEventTarget(win);
  win.window = win;
  win.self = win;
  win.top = options.top === false ? makeOtherWindow("https://parent.example") : win;
  win.URL = URL;
  win.Date = class extends Date {
    static now() {
      return clock.now;
    }
  };
  win.setTimeout = (fn, ms) => clock.setTimeout(fn, ms);
  win.requestAnimationFrame = (fn) => clock.requestAnimationFrame(fn);
  win.btoa = btoa;
  if (options.abortable !== false) win.AbortController = AbortController;
  if (options.fetch) win.fetch = (address, init) => options.fetch(address, init);
  if (options.panelUrl !== undefined) win.__OV_PANEL_URL = options.panelUrl;

  const replaced = [];
  win.location = {
    href: url.href,
    origin: url.origin,
    pathname: url.pathname,
    replace: (to) => void replaced.push(String(to)),
  };

  const document = {readyState: options.readyState ?? "loading", visibilityState: options.visibility ?? "visible", metas};
  if (typeof options.referrer === "function") {
    Object.defineProperty(document, "referrer", {get: options.referrer});
  } else {
    document.referrer = options.referrer ?? "";
  }
  // Enough of a selector engine for tag[attr="value"]... selectors.
  document.querySelector = (selector) => {
    const parsed = /^(\w+)((?:\[[\w-]+="[^"]*"\])*)$/.exec(selector);
    if (!parsed) throw new SyntaxError(`unsupported selector ${selector}`);
    const wanted = [...parsed[2].matchAll(/\[([\w-]+)="([^"]*)"\]/g)].map((m) => [m[1], m[2]]);
    return (
      document.metas.find((el) => el.tag === parsed[1] && wanted.every(([k, v]) => el.attrs[k] === v)) ?? null
    );
  };
  win.document = document;

  if (storage.mode === "working") win.sessionStorage = storage.api;
  if (storage.mode === "throwing") {
    Object.defineProperty(win, "sessionStorage", {
      get() {
        throw new Error("SecurityError: The operation is insecure.");
      },
    });
  }

  if (shell) {
    if (options.pageApi !== false) {
      win[PAGE_API.global] = {
        core: {
          invoke(cmd, args) {
            return shell.invoke("page", cmd, args, arguments.length);
          },
        },
      };
    }
    if (options.internals !== false) {
      win[PAGE_API.internals] = {
        invoke(cmd, args) {
          return shell.invoke("internal", cmd, args, arguments.length);
        },
      };
    }
  }

  // Messages the page's own scripts post to this window are delivered as the browser would:
  // a structured clone, this page's origin, this window as the source.
  const posted = [];
  win.postMessage = (data, targetOrigin) => {
    checkTargetOrigin(targetOrigin);
    posted.push({data: structuredClone(data), targetOrigin});
  };

  const context = vm.createContext(win);
  // Inside the context the window is the context's global proxy, not `win` itself, so a message
  // from this window must carry that proxy as its source.
  const self = vm.runInContext("globalThis", context);
  const page = {
    window: win,
    self,
    clock,
    shell,
    storage,
    replaced,
    posted,
    run() {
      vm.runInContext(bridgeScript, context, {filename: "bridge.js"});
      return page;
    },
    // A message event from `source` (default: this window) with the sender's origin.
    receive(data, {origin = url.origin, source = self} = {}) {
      win.dispatch("message", {data: structuredClone(data), origin, source});
    },
    load() {
      document.readyState = "complete";
      win.dispatch("load", {});
    },
    // Page-side globals as the page's own scripts would read them.
    global(name) {
      return vm.runInContext(`window[${JSON.stringify(name)}]`, context);
    },
  };
  return page;
}

function abortError() {
  return new DOMException("The operation was aborted.", "AbortError");
}

// The service's side of one download: fetch resolves when the test answers, and the body is
// read piece by piece as the test pushes them. An abort ends a pending fetch or read the way
// the browser does. `reads` counts the reads asked for, to see when the relay pauses.
export class Download {
  constructor() {
    this.requests = [];
    this.reads = 0;
    this.queue = [];
    this.waiting = null;
    this.failure = null;
    this.pendingFetch = null;
    this.fetch = (address, init = {}) => {
      this.requests.push({address, credentials: init.credentials, signal: init.signal});
      this.pendingFetch = deferred();
      if (init.signal) {
        init.signal.addEventListener("abort", () => {
          this.pendingFetch.reject(abortError());
          this.error(abortError());
        });
      }
      return this.pendingFetch.promise;
    };
  }
  // Answers the fetch. headers: {name: value}; type: "basic" (same origin) or "cors".
  respond({status = 200, type = "basic", headers = {}, body = true} = {}) {
    const reader = {
      read: () => {
        this.reads++;
        if (this.failure) return Promise.reject(this.failure);
        if (this.queue.length) return Promise.resolve(this.queue.shift());
        this.waiting = deferred();
        return this.waiting.promise;
      },
    };
    this.pendingFetch.resolve({
      ok: status >= 200 && status < 300,
      status,
      type,
      headers: new Headers(headers),
      body: body ? {getReader: () => reader} : null,
    });
  }
  deliver(step) {
    if (this.waiting) {
      const w = this.waiting;
      this.waiting = null;
      w.resolve(step);
    } else {
      this.queue.push(step);
    }
  }
  push(bytes) {
    this.deliver({done: false, value: bytes});
  }
  end() {
    this.deliver({done: true, value: undefined});
  }
  error(error) {
    this.failure = error;
    if (this.waiting) {
      const w = this.waiting;
      this.waiting = null;
      w.reject(error);
    }
  }
}
