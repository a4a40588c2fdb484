import assert from "node:assert/strict";
import {test} from "node:test";
import {deferred, makeOtherWindow, makePage, settle, Shell, TEST_DOMAIN} from "./fake_window.mjs";

const PAGE = "https://panel.vendor.test/app/work";

function speakingShell(available = true) {
  return new Shell().on("tts_available", () => available);
}

function speakCalls(page) {
  return page.shell.named("tts_speak").map((c) => c.args);
}

test("origins trusted for speech requests", async (t) => {
  const cases = [
    ["the page's own origin", "https://panel.vendor.test", true],
    ["the maker's domain itself", `https://${TEST_DOMAIN}`, true],
    ["a sub-domain, other scheme and port", `http://a.b.${TEST_DOMAIN}:8080`, true],
    ["localhost with a port", "http://localhost:5173", true],
    ["127.0.0.1 with a port", "https://127.0.0.1:9", true],
    ["a host that merely ends with the domain", `https://evil${TEST_DOMAIN}`, false],
    ["the domain with a further suffix", `https://${TEST_DOMAIN}.attacker.example`, false],
    ["a sandboxed frame's null origin", "null", false],
    ["another host", "https://example.org", false],
    ["an empty origin", "", false],
  ];
  for (const [name, origin, trusted] of cases) {
    await t.test(name, async () => {
      const page = makePage({href: PAGE, shell: speakingShell()}).run();
      page.receive({type: "orvik.tts.speak", text: "hi"}, {origin});
      await settle();
      assert.equal(speakCalls(page).length, trusted ? 1 : 0);
    });
  }
});

test("a null origin is trusted when the page's own origin is null too", async () => {
  const page = makePage({href: "about:blank", shell: speakingShell()}).run();
  page.receive({type: "orvik.tts.speak", text: "hi"}, {origin: "null"});
  await settle();
  assert.equal(speakCalls(page).length, 1);
});

test("speak requests: text, language and rate as sent to the shell", async (t) => {
  const pair = "\u{1F600}";
  const cases = [
    ["450 ASCII characters keep the first 400", {text: "a".repeat(450)}, {text: "a".repeat(400)}],
    ["text is trimmed after the cut", {text: "  hello\n\t"}, {text: "hello"}],
    ["a pair across the cut is dropped whole", {text: "a".repeat(399) + pair + "b"}, {text: "a".repeat(399)}],
    ["a pair ending at the cut is kept", {text: "a".repeat(398) + pair + "b"}, {text: "a".repeat(398) + pair}],
    ["no lang sends fa-IR", {text: "x"}, {lang: "fa-IR"}],
    ["an empty lang is sent as it is", {text: "x", lang: ""}, {lang: ""}],
    ["a lang that is not text sends fa-IR", {text: "x", lang: 7}, {lang: "fa-IR"}],
    ["rate 2 is kept", {text: "x", rate: 2}, {rate: 2}],
    ["rate 0.5 is kept", {text: "x", rate: 0.5}, {rate: 0.5}],
    ["rate 0 gives 1", {text: "x", rate: 0}, {rate: 1}],
    ["rate 2.5 gives 1", {text: "x", rate: 2.5}, {rate: 1}],
    ["rate -1 gives 1", {text: "x", rate: -1}, {rate: 1}],
    ["rate NaN gives 1", {text: "x", rate: NaN}, {rate: 1}],
    ["rate as text gives 1", {text: "x", rate: "1.5"}, {rate: 1}],
  ];
  for (const [name, request, expected] of cases) {
    await t.test(name, async () => {
      const page = makePage({href: PAGE, shell: speakingShell()}).run();
      page.receive({type: "orvik.tts.speak", ...request});
      await settle();
      const [sent] = speakCalls(page);
      assert.deepEqual(Object.keys(sent), ["text", "lang", "rate"]);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(sent[key], value, key);
    });
  }
});

test("speak requests that call nothing", async (t) => {
  const cases = [
    ["blank text", {type: "orvik.tts.speak", text: " \n\r\t "}],
    ["text that is not text", {type: "orvik.tts.speak", text: 42}],
    ["no text", {type: "orvik.tts.speak"}],
    ["a type that is not text", {type: ["orvik.tts.speak"], text: "x"}],
    ["an unknown orvik.tts type", {type: "orvik.tts.pong", text: "x"}],
    ["a type without the prefix", {type: "tts.speak", text: "x"}],
    ["data that is not an object", "orvik.tts.speak"],
    ["no data", null],
  ];
  for (const [name, data] of cases) {
    await t.test(name, async () => {
      const page = makePage({href: PAGE, shell: speakingShell()}).run();
      page.receive(data);
      await settle();
      assert.deepEqual(page.shell.calls, []);
    });
  }
});

test("speech unavailable: speak is dropped and the probe is made once", async () => {
  const page = makePage({href: PAGE, shell: speakingShell(false)}).run();
  page.receive({type: "orvik.tts.speak", text: "a"});
  await settle();
  page.receive({type: "orvik.tts.speak", text: "b"});
  await settle();
  assert.deepEqual(page.shell.calls.map((c) => [c.via, c.cmd, c.args]), [["page", "tts_available", {}]]);
});

test("a rejected probe counts as unavailable for the page's life", async () => {
  const shell = new Shell().on("tts_available", () => Promise.reject(new Error("no tts backend")));
  const page = makePage({href: PAGE, shell}).run();
  page.receive({type: "orvik.tts.ping"});
  await settle();
  page.receive({type: "orvik.tts.speak", text: "a"});
  page.receive({type: "orvik.tts.stop"});
  await settle();
  assert.deepEqual(shell.calls.map((c) => c.cmd), ["tts_available"]);
  assert.deepEqual(page.posted, []);
});

test("a probe answer is read by its truthiness", async (t) => {
  for (const [answer, speaks] of [[1, true], ["yes", true], [0, false], [null, false], ["", false]]) {
    await t.test(JSON.stringify(answer), async () => {
      const page = makePage({href: PAGE, shell: new Shell().on("tts_available", () => answer)}).run();
      page.receive({type: "orvik.tts.speak", text: "x"});
      await settle();
      assert.equal(speakCalls(page).length, speaks ? 1 : 0);
    });
  }
});

test("pings: one pong per ping, to the sender, only when speech is available", async (t) => {
  await t.test("available: a pong to the source frame with its origin", async () => {
    const page = makePage({href: PAGE, shell: speakingShell()}).run();
    const frame = makeOtherWindow("https://game.vendor.test");
    page.receive({type: "orvik.tts.ping"}, {origin: frame.origin, source: frame});
    await settle();
    page.receive({type: "orvik.tts.ping"}, {origin: frame.origin, source: frame});
    await settle();
    assert.deepEqual(frame.posted, [
      {data: {type: "orvik.tts.pong"}, targetOrigin: "https://game.vendor.test"},
      {data: {type: "orvik.tts.pong"}, targetOrigin: "https://game.vendor.test"},
    ]);
    assert.deepEqual(page.posted, []);
  });
  await t.test("no source: the pong goes to this window", async () => {
    const page = makePage({href: PAGE, shell: speakingShell()}).run();
    page.receive({type: "orvik.tts.ping"}, {source: null});
    await settle();
    assert.deepEqual(page.posted, [{data: {type: "orvik.tts.pong"}, targetOrigin: "https://panel.vendor.test"}]);
  });
  await t.test("a null origin is answered with target *", async () => {
    const page = makePage({href: "about:blank", shell: speakingShell()}).run();
    const frame = makeOtherWindow("null");
    page.receive({type: "orvik.tts.ping"}, {origin: "null", source: frame});
    await settle();
    assert.deepEqual(frame.posted, [{data: {type: "orvik.tts.pong"}, targetOrigin: "*"}]);
  });
  await t.test("a failing post is ignored", async () => {
    const page = makePage({href: PAGE, shell: speakingShell()}).run();
    const frame = {postMessage: () => { throw new Error("gone"); }};
    page.receive({type: "orvik.tts.ping"}, {source: frame});
    await settle();
    page.receive({type: "orvik.tts.speak", text: "still here"});
    await settle();
    assert.equal(speakCalls(page).length, 1);
  });
  await t.test("unavailable: no answer at all", async () => {
    const page = makePage({href: PAGE, shell: speakingShell(false)}).run();
    page.receive({type: "orvik.tts.ping"});
    await settle();
    assert.deepEqual(page.posted, []);
  });
  await t.test("no page API: no call and no answer", async () => {
    const shell = speakingShell();
    const page = makePage({href: PAGE, shell, pageApi: false}).run();
    page.receive({type: "orvik.tts.ping"});
    page.receive({type: "orvik.tts.speak", text: "x"});
    await settle();
    assert.deepEqual(shell.calls, []);
    assert.deepEqual(page.posted, []);
  });
  await t.test("a page API that throws at once: no answer", async () => {
    const shell = new Shell().on("tts_available", () => true);
    const page = makePage({href: PAGE, shell});
    page.window.__ORVIK__.core.invoke = () => {
      throw new Error("not ready");
    };
    page.run();
    page.receive({type: "orvik.tts.ping"});
    await settle();
    assert.deepEqual(page.posted, []);
  });
});

test("requests while the first probe is pending see the cached false", async () => {
  const answer = deferred();
  const shell = new Shell().on("tts_available", () => answer.promise);
  const page = makePage({href: PAGE, shell}).run();
  page.receive({type: "orvik.tts.ping"});
  page.receive({type: "orvik.tts.ping"});
  page.receive({type: "orvik.tts.speak", text: "dropped"});
  await settle();
  answer.resolve(true);
  await settle();
  assert.equal(page.posted.length, 1);
  assert.deepEqual(shell.calls.map((c) => c.cmd), ["tts_available"]);
});

test("the request that started the probe is served when it answers true", async () => {
  const answer = deferred();
  const shell = new Shell().on("tts_available", () => answer.promise);
  const page = makePage({href: PAGE, shell}).run();
  page.receive({type: "orvik.tts.speak", text: "first"});
  await settle();
  answer.resolve(true);
  await settle();
  assert.deepEqual(speakCalls(page), [{text: "first", lang: "fa-IR", rate: 1}]);
});

test("stop calls the shell only after a probe answered true", async () => {
  const page = makePage({href: PAGE, shell: speakingShell()}).run();
  page.receive({type: "orvik.tts.stop"});
  await settle();
  assert.deepEqual(page.shell.calls, []);
  page.receive({type: "orvik.tts.ping"});
  await settle();
  page.receive({type: "orvik.tts.stop"});
  await settle();
  assert.deepEqual(page.shell.calls.map((c) => [c.cmd, c.args]), [["tts_available", {}], ["tts_stop", {}]]);
});

test("installed once per page: its globals, and one listener when the script runs twice", async () => {
  const page = makePage({href: PAGE, shell: speakingShell()}).run();
  assert.equal(page.global("__ORVIK_DESKTOP_BRIDGE_INSTALLED__"), true);
  assert.equal(page.global("__ORVIK_DESKTOP__"), true);
  page.run();
  page.receive({type: "orvik.tts.ping"});
  await settle();
  page.receive({type: "orvik.tts.ping"});
  await settle();
  assert.equal(page.posted.length, 2);
});

test("a frame's document serves messages posted to the frame's own window", async () => {
  const page = makePage({href: "https://game.vendor.test/play", top: false, shell: speakingShell()}).run();
  page.receive({type: "orvik.tts.speak", text: "in a frame"}, {origin: "https://game.vendor.test"});
  await settle();
  assert.equal(speakCalls(page).length, 1);
});
