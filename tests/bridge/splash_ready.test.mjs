import assert from "node:assert/strict";
import {test} from "node:test";
import {makePage, settle, Shell} from "./fake_window.mjs";

const PAGE = "https://panel.vendor.test/app/work";

function readyCalls(page) {
  return page.shell.named("orvik_app_ready");
}

test("a complete document signals one frame plus 120 ms later, through the internal invoke", () => {
  const page = makePage({href: PAGE, readyState: "complete"}).run();
  page.clock.advance(1000);
  assert.equal(readyCalls(page).length, 0, "not before the animation frame");
  page.clock.frame();
  page.clock.advance(119);
  assert.equal(readyCalls(page).length, 0, "not before 120 ms");
  page.clock.advance(1);
  assert.deepEqual(readyCalls(page), [{via: "internal", cmd: "orvik_app_ready", args: undefined, argc: 1}]);
});

test("a hidden document gets no animation frame, so it signals 120 ms after the load", () => {
  const page = makePage({href: PAGE, readyState: "complete", visibility: "hidden"}).run();
  page.clock.advance(119);
  assert.equal(readyCalls(page).length, 0, "not before 120 ms");
  page.clock.advance(1);
  assert.equal(readyCalls(page).length, 1);
  assert.equal(page.clock.frames.length, 0, "no frame was asked for");
});

test("a loading document waits for its first load event", () => {
  const page = makePage({href: PAGE, readyState: "loading"}).run();
  page.clock.frame();
  page.clock.advance(500);
  assert.equal(readyCalls(page).length, 0);
  page.load();
  page.clock.frame();
  page.clock.advance(120);
  assert.equal(readyCalls(page).length, 1);
  page.load();
  page.clock.frame();
  page.clock.advance(120);
  assert.equal(readyCalls(page).length, 1, "a second load event sends nothing");
});

test("the opt-out element, looked for when the page has loaded", async (t) => {
  const cases = [
    ["present from the start", [{name: "orvik-splash", content: "manual"}], null, 0],
    ["added by the page before the load", [], {name: "orvik-splash", content: "manual"}, 0],
    ["content in another case", [{name: "orvik-splash", content: "Manual"}], null, 1],
    ["another name", [{name: "orvik-splash-x", content: "manual"}], null, 1],
    ["another content", [{name: "orvik-splash", content: "auto"}], null, 1],
    ["beside an unrelated meta",
      [{name: "viewport", content: "x"}, {name: "orvik-splash", content: "manual"}], null, 0],
  ];
  for (const [name, metas, addedBeforeLoad, calls] of cases) {
    await t.test(name, () => {
      const page = makePage({href: PAGE, readyState: "loading", metas}).run();
      if (addedBeforeLoad) page.window.document.metas.push({tag: "meta", attrs: addedBeforeLoad});
      page.load();
      page.clock.frame();
      page.clock.advance(120);
      assert.equal(readyCalls(page).length, calls);
    });
  }
});

test("no signal from a frame or without the internal invoke function", async (t) => {
  const cases = [
    ["a frame", {top: false}],
    ["no internal IPC object", {internals: false}],
    ["no framework objects at all", {shell: null}],
  ];
  for (const [name, options] of cases) {
    await t.test(name, () => {
      const page = makePage({href: PAGE, readyState: "complete", ...options}).run();
      page.clock.frame();
      page.clock.advance(200);
      assert.equal(page.shell ? readyCalls(page).length : 0, 0);
      assert.equal(page.clock.frames.length, 0);
    });
  }
});

test("a refused or throwing ready call is ignored", async (t) => {
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on("unhandledRejection", onUnhandled);
  t.after(() => process.off("unhandledRejection", onUnhandled));
  const refusal = new Error("Command orvik_app_ready not allowed by ACL");
  const refusing = new Shell().on("orvik_app_ready", () => Promise.reject(refusal));
  const page = makePage({href: PAGE, readyState: "complete", shell: refusing}).run();
  const throwing = makePage({href: PAGE, readyState: "complete"});
  throwing.window.__ORVIK_INTERNALS__.invoke = () => {
    throw new Error("closed");
  };
  throwing.run();
  for (const p of [page, throwing]) {
    p.clock.frame();
    assert.doesNotThrow(() => p.clock.advance(120));
  }
  await settle();
  assert.equal(readyCalls(page).length, 1);
  assert.deepEqual(unhandled, []);
});

test("every run of the script signals again", () => {
  const page = makePage({href: PAGE, readyState: "complete"}).run().run();
  page.clock.frame();
  page.clock.advance(120);
  assert.equal(readyCalls(page).length, 2);
});
