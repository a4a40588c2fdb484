import assert from "node:assert/strict";
import {test} from "node:test";
import {Clock, makePage, makeStorage} from "./fake_window.mjs";

const ORIGIN = "https://panel.vendor.test";
const START = `${ORIGIN}/app/work?standalone=1&sv=9.11.0.12`;

function decide(start, here, referrer = "") {
  const page = makePage({href: here}).run();
  return page.global("__ovScopeTarget")(start, here, referrer);
}

test("decision: where the window is sent back to", async (t) => {
  const cases = [
    // Launcher entry pages of the start's origin.
    ["the root", `${ORIGIN}/`, "", START],
    ["the bare origin", ORIGIN, "", START],
    ["/index.html", `${ORIGIN}/index.html`, "", START],
    ["/index.html with other parameters", `${ORIGIN}/index.html?lang=fa&x`, "", START],
    ["/index.htm", `${ORIGIN}/index.htm`, "", START],
    ["/home", `${ORIGIN}/home`, "", START],
    ["/home with a fragment", `${ORIGIN}/home#top`, "", START],
    ["/Home", `${ORIGIN}/Home`, "", ""],
    ["//", `${ORIGIN}//`, "", ""],
    ["/home/", `${ORIGIN}/home/`, "", ""],
    // Sign-in and hand-off addresses.
    ["root with auth and next", `${ORIGIN}/?auth=1&next=/app/work`, "", ""],
    ["/index.html with a ticket", `${ORIGIN}/index.html?ticket=abc`, "", ""],
    ["root with a bare signin", `${ORIGIN}/?signin`, "", ""],
    ["root with an empty login", `${ORIGIN}/?login=`, "", ""],
    ["a kept name written with escapes", `${ORIGIN}/?%72edirect=x`, "", ""],
    ["a kept name with another case is not kept", `${ORIGIN}/?Auth=1`, "", START],
    ["a kept name in the fragment is not kept", `${ORIGIN}/#auth=1`, "", START],
    ["each kept name: share", `${ORIGIN}/?share=1`, "", ""],
    ["each kept name: orvik_sso", `${ORIGIN}/?orvik_sso=1`, "", ""],
    ["a kept name even with a launcher referrer", `${ORIGIN}/app/other?next=1`, `${ORIGIN}/`, ""],
    // The window's own panel.
    ["the own panel", `${ORIGIN}/app/work`, `${ORIGIN}/`, ""],
    ["the own panel with a slash", `${ORIGIN}/app/work/`, `${ORIGIN}/`, ""],
    ["inside the own panel", `${ORIGIN}/app/work/settings`, `${ORIGIN}/`, ""],
    ["a panel that only begins like it", `${ORIGIN}/app/workshop`, "", ""],
    ["... reached from the launcher", `${ORIGIN}/app/workshop`, `${ORIGIN}/`, START],
    // Referrers.
    ["another panel from the launcher", `${ORIGIN}/app/other/`, `${ORIGIN}/`, START],
    ["another panel from /index.html?x", `${ORIGIN}/app/other/`, `${ORIGIN}/index.html?x=1`, START],
    ["another panel from the own panel", `${ORIGIN}/app/other/`, `${ORIGIN}/app/work/`, ""],
    ["a launcher referrer of another origin", `${ORIGIN}/app/other/`, "https://other.vendor.test/", ""],
    ["a launcher referrer of another port", `${ORIGIN}/app/other/`, `${ORIGIN}:8443/`, ""],
    ["a referrer that does not parse", `${ORIGIN}/app/other/`, "/", ""],
    ["other paths of the host", `${ORIGIN}/api/x`, "", ""],
    ["/auth with a redirect", `${ORIGIN}/auth?redirect=/app/work`, "", ""],
    // Other origins.
    ["another host", "https://other.vendor.test/", "", ""],
    ["another scheme", "http://panel.vendor.test/", "", ""],
    ["another port", `${ORIGIN}:8443/`, "", ""],
    ["here that does not parse", "not a url", "", ""],
  ];
  for (const [name, here, referrer, expected] of cases) {
    await t.test(name, () => {
      const page = makePage({href: "https://panel.vendor.test/x"}).run();
      assert.equal(page.global("__ovScopeTarget")(START, here, referrer), expected);
    });
  }
});

test("decision: start addresses that guard nothing, and the serialized target", async (t) => {
  const cases = [
    ["the browser panel", `${ORIGIN}/app/browser`, `${ORIGIN}/`, ""],
    ["the browser panel with a slash", `${ORIGIN}/app/browser/tabs`, `${ORIGIN}/`, ""],
    ["a panel that begins with browser", `${ORIGIN}/app/browserx`, `${ORIGIN}/`, `${ORIGIN}/app/browserx`],
    ["a start outside /app/", `${ORIGIN}/work`, `${ORIGIN}/`, ""],
    ["a start of /app/ without a segment", `${ORIGIN}/app/`, `${ORIGIN}/`, ""],
    ["a start of /app//x", `${ORIGIN}/app//x`, `${ORIGIN}/`, ""],
    ["a start that does not parse", "app/work", `${ORIGIN}/`, ""],
    ["an empty start", "", `${ORIGIN}/`, ""],
    ["the target is the parser's form", "HTTPS://Panel.Vendor.Test:443/app/work?a=1", `${ORIGIN}/`,
      `${ORIGIN}/app/work?a=1`],
    ["non-special schemes: another host is another origin", "foo://a/app/work", "foo://b/", ""],
  ];
  for (const [name, start, here, expected] of cases) {
    await t.test(name, () => assert.equal(decide(start, here), expected));
  }
});

test("decision: never throws, whatever it is given", () => {
  const scopeTarget = makePage().run().global("__ovScopeTarget");
  const hostile = {toString() { throw new Error("no"); }};
  const calls = [[], [undefined, undefined, undefined], [null, 1, {}], [hostile, hostile, hostile],
    [START, `${ORIGIN}/app/other`, hostile]];
  for (const args of calls) {
    assert.equal(scopeTarget(...args), "");
  }
});

// A document that the window loads; `panelUrl` may be given as undefined (not set).
function visit(href, options = {}) {
  return makePage({referrer: "", panelUrl: START, ...options, href}).run();
}

test("the guard replaces the launcher with the start address", () => {
  const page = visit(`${ORIGIN}/`);
  assert.deepEqual(page.replaced, [START]);
  assert.equal(page.global("__OV_SCOPE_GUARD__"), true);
  assert.equal(page.storage.entries.get("orvik.scope.bounce"), JSON.stringify({n: 1, t: page.clock.now}));
});

test("the guard leaves the page alone", async (t) => {
  const cases = [
    ["in a frame", {top: false}],
    ["without a start address", {panelUrl: undefined}],
    ["with an empty start address", {panelUrl: ""}],
    ["with a start address that is not text", {panelUrl: 42}],
  ];
  for (const [name, options] of cases) {
    await t.test(name, () => {
      const page = visit(`${ORIGIN}/`, options);
      assert.deepEqual(page.replaced, []);
      assert.equal(page.global("__OV_SCOPE_GUARD__"), true);
      assert.equal(typeof page.global("__ovScopeTarget"), "function");
    });
  }
});

test("the guard acts only the first time the script runs in a page", () => {
  const page = visit(`${ORIGIN}/`).run();
  assert.deepEqual(page.replaced, [START]);
});

test("the guard follows the referrer, and goes on without one it cannot read", () => {
  assert.deepEqual(visit(`${ORIGIN}/app/other`, {referrer: `${ORIGIN}/home`}).replaced, [START]);
  const unreadable = () => {
    throw new Error("SecurityError");
  };
  assert.deepEqual(visit(`${ORIGIN}/`, {referrer: unreadable}).replaced, [START]);
  assert.deepEqual(visit(`${ORIGIN}/app/other`, {referrer: unreadable}).replaced, []);
});

test("stored bounce limit: three bounces within 15 s of each other, then the count starts again", () => {
  const storage = makeStorage("working");
  const clock = new Clock();
  const bounced = () => visit(`${ORIGIN}/`, {storage, clock}).replaced.length === 1;
  assert.equal(bounced(), true);
  clock.advance(14999);
  assert.equal(bounced(), true);
  clock.advance(14999);
  assert.equal(bounced(), true);
  clock.advance(1000);
  assert.equal(bounced(), false, "the fourth bounce does not happen");
  assert.equal(storage.entries.get("orvik.scope.bounce"), JSON.stringify({n: 3, t: clock.now - 1000}));
  clock.advance(14000);
  assert.equal(bounced(), true, "15 s after the last counted bounce");
  assert.equal(storage.entries.get("orvik.scope.bounce"), JSON.stringify({n: 1, t: clock.now}));
});

test("stored bounce counter: what counts", async (t) => {
  const cases = [
    ["n with a fraction", (now) => JSON.stringify({n: 2.9, t: now}), true, 3],
    ["n at the limit", (now) => JSON.stringify({n: 3, t: now}), false, null],
    ["n as text", (now) => JSON.stringify({n: "3", t: now}), true, 1],
    ["t as text", (now) => JSON.stringify({n: 3, t: String(now)}), true, 1],
    ["t exactly 15 s ago", (now) => JSON.stringify({n: 3, t: now - 15000}), true, 1],
    ["JSON that is not an object", () => "7", true, 1],
    ["JSON null", () => "null", true, 1],
    ["an empty entry", () => "", true, 1],
  ];
  for (const [name, stored, bounces, written] of cases) {
    await t.test(name, () => {
      const storage = makeStorage("working");
      const clock = new Clock();
      storage.entries.set("orvik.scope.bounce", stored(clock.now));
      const page = visit(`${ORIGIN}/`, {storage, clock});
      assert.deepEqual(page.replaced, bounces ? [START] : []);
      if (written !== null) {
        assert.equal(storage.entries.get("orvik.scope.bounce"), JSON.stringify({n: written, t: clock.now}));
      }
    });
  }
});

test("without usable session storage the count rides in the address", async (t) => {
  const storages = [
    ["absent", () => makeStorage("absent")],
    ["refusing access", () => makeStorage("throwing")],
    ["holding text that is not JSON", () => {
      const s = makeStorage("working");
      s.entries.set("orvik.scope.bounce", "{n:1");
      return s;
    }],
    ["refusing writes", () => {
      const s = makeStorage("working");
      s.api.setItem = () => {
        throw new Error("QuotaExceededError");
      };
      return s;
    }],
  ];
  for (const [name, makeIt] of storages) {
    await t.test(name, () => {
      const first = visit(`${ORIGIN}/`, {storage: makeIt()});
      assert.deepEqual(first.replaced, [`${START}&ovb=1`]);
      const second = visit(`${ORIGIN}/?ovb=1`, {storage: makeIt()});
      assert.deepEqual(second.replaced, [`${START}&ovb=2`]);
      const third = visit(`${ORIGIN}/?ovb=2`, {storage: makeIt()});
      assert.deepEqual(third.replaced, []);
    });
  }
});

test("address-carried count: where it is read and how the target carries it", async (t) => {
  const cases = [
    ["after &", `${ORIGIN}/?a=1&ovb=1`, START, `${START}&ovb=2`],
    ["in the fragment", `${ORIGIN}/#x?ovb=1`, START, `${START}&ovb=2`],
    ["the first place counts", `${ORIGIN}/?ovb=0&ovb=5`, START, `${START}&ovb=1`],
    ["not without digits", `${ORIGIN}/?ovb=x`, START, `${START}&ovb=1`],
    ["not as part of another name", `${ORIGIN}/?xovb=5`, START, `${START}&ovb=1`],
    ["at the limit", `${ORIGIN}/?ovb=02`, START, null],
    ["a start with ovb has it replaced", `${ORIGIN}/`, `${ORIGIN}/app/work?ovb=9&a=b c&ovb=8`,
      `${ORIGIN}/app/work?ovb=1&a=b+c`],
    ["a start without a query gets one", `${ORIGIN}/`, `${ORIGIN}/app/work`, `${ORIGIN}/app/work?ovb=1`],
  ];
  for (const [name, here, start, expected] of cases) {
    await t.test(name, () => {
      const page = visit(here, {storage: makeStorage("absent"), panelUrl: start});
      assert.deepEqual(page.replaced, expected === null ? [] : [expected]);
    });
  }
});

test("a failing location replacement does not stop the page", () => {
  const page = makePage({href: `${ORIGIN}/`, panelUrl: START, readyState: "complete"});
  page.window.location.replace = () => {
    throw new Error("navigation blocked");
  };
  assert.doesNotThrow(() => page.run());
  page.clock.frame();
  page.clock.advance(120);
  assert.equal(page.shell.named("orvik_app_ready").length, 1, "the parts after the guard still run");
});
