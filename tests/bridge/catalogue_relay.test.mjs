import assert from "node:assert/strict";
import {test} from "node:test";
import {deferred, Download, makeOtherWindow, makePage, settle, Shell} from "./fake_window.mjs";

const ORIGIN = "https://panel.vendor.test";
const CATALOGUE = `${ORIGIN}/app/sendal-desktop`;
const INSTALLER = "https://dl.vendor.test/files/Orvik-Setup.exe";
const MiB = 1048576;

// The shell's catalogue commands, keeping the batches it was sent.
function sendalShell() {
  const shell = new Shell();
  shell.batches = [];
  shell
    .on("orvik_sendal_begin", (args) => `/tmp/orvik-sendal/${args.filename}`)
    .on("orvik_sendal_chunk", (args) => {
      shell.batches.push(Buffer.from(args.data, "base64"));
      return shell.batches.reduce((n, b) => n + b.length, 0);
    })
    .on("orvik_sendal_install", () => ({exit: 0}))
    .on("orvik_sendal_cancel", () => null)
    .on("orvik_sendal_installed", () => [])
    .on("orvik_sendal_launch", () => null);
  return shell;
}

function catalogue(options = {}) {
  const download = new Download();
  const page = makePage({href: CATALOGUE, shell: sendalShell(), fetch: download.fetch, ...options}).run();
  return {page, download, shell: page.shell};
}

function replies(page) {
  return page.posted.map((p) => p.data).filter((d) => d.orvikSendalReply === 1);
}

function stateReplies(page) {
  return replies(page)
    .filter((r) => r.op === "state")
    .map(({key, state, reason, path}) => [key, state, reason ?? path]);
}

function progressReplies(page) {
  return replies(page).filter((r) => r.op === "progress");
}

function request(page, op, fields = {}) {
  page.receive({orvikSendal: 1, op, ...fields});
}

function install(page, fields = {}) {
  request(page, "install", {key: "k1", url: INSTALLER, ...fields});
}

function bytes(n, seed = 0) {
  const b = new Uint8Array(n);
  for (let i = 0; i < n; i++) b[i] = (i * 31 + seed * 7) & 255;
  return b;
}

// Serves a whole body and lets the relay run to its end.
async function serve({download}, pieces, response = {}) {
  await settle();
  download.respond(response);
  for (const piece of pieces) {
    download.push(piece);
    await settle();
  }
  download.end();
  await settle();
}

test("the relay starts only on the catalogue's path with a framework object present", async (t) => {
  const cases = [
    ["the catalogue path", CATALOGUE, {}, true],
    ["with a slash", `${CATALOGUE}/`, {}, true],
    ["below it", `${CATALOGUE}/apps?x=1`, {}, true],
    ["a longer name", `${CATALOGUE}x`, {}, false],
    ["another case", `${ORIGIN}/app/Sendal-Desktop`, {}, false],
    ["another panel", `${ORIGIN}/app/work`, {}, false],
    ["only the internal object", CATALOGUE, {pageApi: false}, true],
    ["only the page API", CATALOGUE, {internals: false}, true],
    ["no framework object", CATALOGUE, {pageApi: false, internals: false}, false],
  ];
  for (const [name, href, options, starts] of cases) {
    await t.test(name, () => {
      const page = makePage({href, ...options}).run();
      const hello = {data: {orvikSendalReply: 1, op: "hello", ok: true}, targetOrigin: ORIGIN};
      assert.deepEqual(page.posted, starts ? [hello] : []);
    });
  }
});

test("requests that are ignored", async (t) => {
  const cases = [
    ["orvikSendal as text", {orvikSendal: "1", op: "hello"}, {}],
    ["orvikSendal 2", {orvikSendal: 2, op: "hello"}, {}],
    ["another frame's message", {orvikSendal: 1, op: "hello"}, {source: makeOtherWindow(ORIGIN)}],
    ["no source", {orvikSendal: 1, op: "hello"}, {source: null}],
    ["an unknown op", {orvikSendal: 1, op: "uninstall"}, {}],
    ["an op inherited from objects", {orvikSendal: 1, op: "toString"}, {}],
    ["an op that is not text", {orvikSendal: 1, op: ["hello"]}, {}],
    ["data that is not an object", 1, {}],
  ];
  for (const [name, data, from] of cases) {
    await t.test(name, async () => {
      const {page, shell} = catalogue();
      page.posted.length = 0;
      page.receive(data, from);
      await settle();
      assert.deepEqual(page.posted, []);
      assert.deepEqual(shell.calls, []);
    });
  }
});

test("hello, installed and launch", async (t) => {
  await t.test("hello is answered", async () => {
    const {page} = catalogue();
    request(page, "hello");
    assert.deepEqual(replies(page).slice(1), [{orvikSendalReply: 1, op: "hello", ok: true}]);
  });
  const installedCases = [
    ["the listing", () => [{key: "a", name: "Orvik Chat"}], [{key: "a", name: "Orvik Chat"}]],
    ["a null listing", () => null, []],
    ["a failing listing", () => Promise.reject(new Error("powershell failed")), []],
  ];
  for (const [name, answer, apps] of installedCases) {
    await t.test(`installed: ${name}`, async () => {
      const {page, shell} = catalogue();
      shell.on("orvik_sendal_installed", answer);
      request(page, "installed", {id: {n: 7}});
      await settle();
      assert.deepEqual(shell.named("orvik_sendal_installed").map((c) => c.args), [{}]);
      assert.deepEqual(replies(page).slice(1), [{orvikSendalReply: 1, op: "installed", id: {n: 7}, apps}]);
    });
  }
  const launchCases = [
    ["success", {path: "/opt/orvik/chat"}, () => null, "/opt/orvik/chat", {orvikSendalReply: 1, op: "launched", id: 3}],
    ["no path", {}, () => null, "", {orvikSendalReply: 1, op: "launched", id: 3}],
    ["refused", {path: "/bin/sh"}, () => Promise.reject(new Error("not a Orvik program")), "/bin/sh",
      {orvikSendalReply: 1, op: "launched", id: 3, error: "not a Orvik program"}],
    ["refused with a bare string", {path: "x"}, () => Promise.reject("not installed"), "x",
      {orvikSendalReply: 1, op: "launched", id: 3, error: "not installed"}],
  ];
  for (const [name, fields, answer, sentPath, reply] of launchCases) {
    await t.test(`launch: ${name}`, async () => {
      const {page, shell} = catalogue();
      shell.on("orvik_sendal_launch", answer);
      request(page, "launch", {id: 3, ...fields});
      await settle();
      assert.deepEqual(shell.named("orvik_sendal_launch").map((c) => c.args), [{path: sentPath}]);
      assert.deepEqual(replies(page).slice(1), [reply]);
    });
  }
});

test("the page-side invoke is used first, the internal one when it is missing", async () => {
  const withBoth = catalogue();
  request(withBoth.page, "installed", {id: 1});
  const internalOnly = catalogue({pageApi: false});
  request(internalOnly.page, "installed", {id: 1});
  await settle();
  assert.deepEqual(withBoth.shell.calls.map((c) => c.via), ["page"]);
  assert.deepEqual(internalOnly.shell.calls.map((c) => c.via), ["internal"]);
});

test("no invoke function: every request fails with no shell", async () => {
  const {page, download, shell} = catalogue({pageApi: false});
  page.window.__ORVIK_INTERNALS__ = {};
  request(page, "installed", {id: 1});
  request(page, "launch", {id: 2, path: "/opt/orvik"});
  install(page);
  await serve({download}, [bytes(10)]);
  assert.deepEqual(shell.calls, []);
  assert.deepEqual(replies(page).filter((r) => r.op !== "state" && r.op !== "hello"), [
    {orvikSendalReply: 1, op: "installed", id: 1, apps: []},
    {orvikSendalReply: 1, op: "launched", id: 2, error: "no shell"},
  ]);
  assert.deepEqual(stateReplies(page), [["k1", "downloading", undefined], ["k1", "failed", "no shell"]]);
});

test("the address rule", async (t) => {
  const cases = [
    ["an installer host under the domain", INSTALLER, true],
    ["the domain itself", "https://vendor.test/x.exe", true],
    ["labels with digits, dashes and capitals", "https://A-1.b2.VENDOR.test/x.exe", true],
    ["relative to the page", "/files/x.exe", true],
    ["the default port written out", "https://dl.vendor.test:443/x.exe", true],
    ["http", "http://dl.vendor.test/x.exe", false],
    ["an explicit port", "https://dl.vendor.test:8443/x.exe", false],
    ["a host that ends with the domain without a dot", "https://evilvendor.test/x.exe", false],
    ["the domain followed by a suffix", "https://dl.vendor.test.evil.example/x.exe", false],
    ["the domain's dot taken as any character", "https://dl.vendorxtest/x.exe", false],
    ["a user part", "https://evil.example@dl.vendor.test/x.exe", false],
    ["another domain", "https://example.org/x.exe", false],
    ["an address that does not parse", "https://[dl.vendor.test/x.exe", false],
  ];
  for (const [name, url, accepted] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      install(page, {url});
      await settle();
      if (accepted) {
        assert.deepEqual(stateReplies(page), [["k1", "downloading", undefined]]);
        assert.equal(download.requests.length, 1);
        assert.equal(download.requests[0].credentials, "include");
        assert.ok(download.requests[0].signal, "the download can be aborted");
      } else {
        assert.deepEqual(stateReplies(page), [["k1", "failed", "not a Orvik address"]]);
        assert.deepEqual(download.requests, []);
        assert.deepEqual(shell.calls, [], "no job, so nothing to drop in the shell");
      }
    });
  }
});

test("a refused address makes no job: the next install runs", async () => {
  const {page, download} = catalogue();
  install(page, {url: "https://example.org/x.exe"});
  install(page, {key: "k2"});
  await settle();
  assert.deepEqual(stateReplies(page), [["k1", "failed", "not a Orvik address"], ["k2", "downloading", undefined]]);
  assert.equal(download.requests.length, 1);
});

test("file names handed to the shell", async (t) => {
  const cases = [
    ["the last segment", "https://dl.vendor.test/a/b/Orvik-Setup.exe", "k1", "Orvik-Setup.exe"],
    ["the query is not part of it", "https://dl.vendor.test/a/Setup.msi?sig=a/b.exe", "k1", "Setup.msi"],
    ["nor the fragment", "https://dl.vendor.test/a/Setup.msi#part/two.exe", "k1", "Setup.msi"],
    ["percent-escapes are decoded", "https://dl.vendor.test/a/Orvik%20Chat%20%D8%A7.exe", "k1", "Orvik Chat ا.exe"],
    ["a path ending in a slash takes the key", "https://dl.vendor.test/a/", "chat-2", "chat-2.exe"],
    ["a numeric key", "https://dl.vendor.test/", 42, "42.exe"],
  ];
  for (const [name, url, key, filename] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      install(page, {url, key});
      await serve({download}, [bytes(5)]);
      assert.deepEqual(shell.named("orvik_sendal_begin").map((c) => c.args), [{filename, total: null}]);
    });
  }
});

test("a file name whose escapes do not decode fails before the download", async (t) => {
  const cases = [
    ["a bad escape", "https://dl.vendor.test/a/Setup%zz.exe", "k1"],
    ["half a UTF-8 sequence", "https://dl.vendor.test/a/Setup%D8.exe", "k1"],
    ["a key that is no file name", "https://dl.vendor.test/a/", "50%"],
  ];
  for (const [name, url, key] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      install(page, {url, key});
      await settle();
      assert.deepEqual(stateReplies(page), [[key, "failed", "bad file name"]]);
      assert.deepEqual(download.requests, []);
      assert.deepEqual(shell.calls.map((c) => [c.cmd, c.args]), [["orvik_sendal_cancel", {}]]);
      install(page, {key: "next"});
      await settle();
      assert.equal(download.requests.length, 1, "the failed job is gone");
    });
  }
});

test("a whole install: replies in order and the arguments of each command", async () => {
  const {page, download, shell} = catalogue();
  shell.on("orvik_sendal_install", () => ({exit: 0, path: "/opt/orvik/chat"}));
  install(page, {kind: "msi", size: 30});
  await serve({download}, [bytes(10, 1), bytes(20, 2)], {headers: {"Content-Length": "30"}});
  assert.deepEqual(shell.calls.map((c) => c.cmd), [
    "orvik_sendal_begin", "orvik_sendal_chunk", "orvik_sendal_install"]);
  assert.deepEqual(shell.named("orvik_sendal_begin")[0].args, {filename: "Orvik-Setup.exe", total: 30});
  assert.deepEqual(Buffer.concat(shell.batches), Buffer.concat([bytes(10, 1), bytes(20, 2)]));
  assert.deepEqual(shell.named("orvik_sendal_install")[0].args, {kind: "msi"});
  assert.deepEqual(replies(page).slice(1), [
    {orvikSendalReply: 1, op: "state", key: "k1", state: "downloading"},
    {orvikSendalReply: 1, op: "progress", key: "k1", received: 30, total: 30, rate: 0},
    {orvikSendalReply: 1, op: "state", key: "k1", state: "verifying"},
    {orvikSendalReply: 1, op: "state", key: "k1", state: "installing"},
    {orvikSendalReply: 1, op: "state", key: "k1", state: "installed", path: "/opt/orvik/chat"},
  ]);
  assert.ok(page.posted.every((p) => p.targetOrigin === ORIGIN));
});

test("the installer's kind and its answer", async (t) => {
  const cases = [
    ["no kind, exit 0 without a path", {}, {exit: 0}, null, ["installed", ""]],
    ["an empty kind", {kind: ""}, {exit: 0}, null, ["installed", ""]],
    ["exit 1603", {kind: "exe"}, {exit: 1603}, "exe", ["failed", "installer exit 1603"]],
    ["exit -1", {}, {exit: -1}, null, ["failed", "installer exit -1"]],
    ["no answer", {}, null, null, ["failed", "installer exit ?"]],
    ["an answer without exit", {}, {}, null, ["failed", "installer exit ?"]],
  ];
  for (const [name, fields, answer, kind, last] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      shell.on("orvik_sendal_install", () => answer);
      install(page, fields);
      await serve({download}, [bytes(4)]);
      assert.deepEqual(shell.named("orvik_sendal_install").map((c) => c.args), [{kind}]);
      assert.deepEqual(stateReplies(page).at(-1), ["k1", ...last]);
      assert.deepEqual(shell.named("orvik_sendal_cancel"), [], "the install command already dropped the file");
    });
  }
});

test("batches: 2 MiB or more each, one outstanding, reading paused meanwhile", async () => {
  const {page, download, shell} = catalogue();
  const sent = [];
  const answers = [];
  shell.on("orvik_sendal_chunk", (args) => {
    sent.push(Buffer.from(args.data, "base64"));
    const answer = deferred();
    answers.push(answer);
    return answer.promise;
  });
  install(page);
  await settle();
  download.respond();
  await settle();
  const pieces = [bytes(700 * 1024, 1), bytes(700 * 1024, 2), bytes(700 * 1024, 3), bytes(MiB, 4), bytes(5, 5)];
  for (const piece of pieces.slice(0, 3)) {
    download.push(piece);
    await settle();
  }
  assert.equal(sent.length, 1, "2,150,400 bytes make the first batch");
  assert.equal(sent[0].length, 3 * 700 * 1024);
  const readsWhileSending = download.reads;
  download.push(pieces[3]);
  await settle();
  assert.equal(download.reads, readsWhileSending, "no read while a batch is outstanding");
  assert.equal(download.queue.length, 1);
  answers[0].resolve(1);
  await settle();
  assert.equal(download.queue.length, 0, "reading goes on once the batch is answered");
  download.push(pieces[4]);
  download.end();
  await settle();
  assert.equal(sent.length, 2, "the rest waits for the end: under 2 MiB");
  answers[1].resolve(2);
  await settle();
  assert.deepEqual(Buffer.concat(sent), Buffer.concat(pieces));
  assert.equal(sent[1].length, MiB + 5);
  assert.deepEqual(stateReplies(page).at(-1), ["k1", "installed", ""]);
});

test("a batch goes out when the buffer reaches 2 MiB", async (t) => {
  const cases = [
    ["one byte short", [MiB, MiB - 1], 0],
    ["exactly 2 MiB", [MiB, MiB], 1],
    ["one piece over it", [2 * MiB + 1], 1],
  ];
  for (const [name, sizes, batchesBeforeTheEnd] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      install(page);
      await settle();
      download.respond();
      for (const [i, size] of sizes.entries()) {
        download.push(bytes(size, i));
        await settle();
      }
      assert.equal(shell.named("orvik_sendal_chunk").length, batchesBeforeTheEnd);
      download.end();
      await settle();
      assert.equal(shell.named("orvik_sendal_chunk").length, 1);
    });
  }
});

test("batches are standard padded base64 of the exact bytes", async (t) => {
  for (const size of [1, 2, 3, 32768, 32769, 2 * MiB, 2 * MiB + 1]) {
    await t.test(`${size} bytes`, async () => {
      const {page, download, shell} = catalogue();
      const texts = [];
      shell.on("orvik_sendal_chunk", (args) => void texts.push(args.data));
      install(page);
      const body = bytes(size, size);
      await serve({download}, [body]);
      assert.equal(texts.length, 1);
      assert.match(texts[0], /^[A-Za-z0-9+/]*={0,2}$/);
      assert.equal(texts[0].length % 4, 0);
      assert.deepEqual(Buffer.from(texts[0], "base64"), Buffer.from(body));
    });
  }
});

test("an empty body sends no batch and still installs", async () => {
  const {page, download, shell} = catalogue();
  install(page);
  await serve({download}, []);
  assert.deepEqual(shell.calls.map((c) => c.cmd), ["orvik_sendal_begin", "orvik_sendal_install"]);
  assert.deepEqual(progressReplies(page).map((r) => [r.received, r.total, r.rate]), [[0, 0, 0]]);
});

test("progress: at most once per 500 ms, on a piece's arrival, with the rate since the last report", async () => {
  const {page, download} = catalogue();
  install(page, {size: 300});
  await settle();
  download.respond();
  await settle();
  const at = [[100, 100], [400, 100], [400, 50], [100, 50]];
  for (const [ms, n] of at) {
    page.clock.advance(ms);
    download.push(bytes(n));
    await settle();
  }
  page.clock.advance(2000);
  await settle();
  download.end();
  await settle();
  assert.deepEqual(progressReplies(page).map((r) => [r.received, r.total, r.rate]), [
    [200, 300, 400],
    [300, 300, 200],
    [300, 300, 0],
  ]);
});

test("the total: Content-Length only where it counts the bytes received", async (t) => {
  // [name, response, size, begin total, total while downloading, final total]
  const length = {"content-length": "300"};
  const cases = [
    ["same origin, plain", {headers: length}, undefined, 300, 300, 300],
    ["same origin, identity", {headers: {...length, "content-encoding": "Identity"}}, undefined, 300, 300, 300],
    ["same origin, compressed", {headers: {...length, "content-encoding": "gzip"}}, undefined, null, 0, 350],
    ["compressed, with the catalogue's size", {headers: {...length, "content-encoding": "br"}}, 360, null, 360, 360],
    ["cross origin, encoding not exposed", {type: "cors", headers: length}, undefined, null, 0, 350],
    ["cross origin, identity exposed", {type: "cors", headers: {...length, "content-encoding": "identity"}},
      undefined, 300, 300, 300],
    ["no Content-Length", {}, 1000, null, 1000, 1000],
    ["Content-Length 0", {headers: {"content-length": "0"}}, 5, null, 5, 5],
    ["neither", {}, undefined, null, 0, 350],
    ["a catalogue size of 0 is no size", {}, 0, null, 0, 350],
  ];
  for (const [name, response, size, beginTotal, runningTotal, finalTotal] of cases) {
    await t.test(name, async () => {
      const {page, download, shell} = catalogue();
      shell.on("orvik_sendal_install", () => ({exit: 0}));
      install(page, {size});
      await settle();
      download.respond(response);
      await settle();
      page.clock.advance(600);
      download.push(bytes(350));
      await settle();
      download.end();
      await settle();
      assert.deepEqual(shell.named("orvik_sendal_begin")[0].args, {filename: "Orvik-Setup.exe", total: beginTotal});
      assert.deepEqual(progressReplies(page).map((r) => r.total), [runningTotal, finalTotal]);
    });
  }
});

test("the size check allows 4096 bytes either way", async (t) => {
  const cases = [
    [1_004_096, true],
    [1_004_097, false],
    [995_904, true],
    [995_903, false],
  ];
  for (const [received, passes] of cases) {
    await t.test(`${received} bytes for a size of 1,000,000`, async () => {
      const {page, download, shell} = catalogue();
      install(page, {size: 1_000_000});
      await serve({download}, [bytes(received)]);
      const states = stateReplies(page).map((s) => s.slice(1));
      if (passes) {
        assert.deepEqual(states.slice(-2), [["installing", undefined], ["installed", ""]]);
      } else {
        assert.deepEqual(states.slice(-2), [["verifying", undefined], ["failed", "size differs from the catalogue"]]);
        assert.deepEqual(shell.calls.map((c) => c.cmd).slice(-1), ["orvik_sendal_cancel"]);
        assert.deepEqual(shell.named("orvik_sendal_install"), []);
      }
    });
  }
});

test("failures: the reply's reason, and the shell's partial download dropped", async (t) => {
  const cases = [
    ["a failed response", (c) => serve(c, [], {status: 404}), "download 404"],
    ["a response without a body", (c) => serve(c, [], {body: false}), "download 200"],
    ["a request that cannot be made", async (c) => {
      await settle();
      c.download.pendingFetch.reject(new TypeError("Load failed"));
      await settle();
    }, "Load failed"],
    ["a read that fails", async (c) => {
      await settle();
      c.download.respond();
      await settle();
      c.download.error(new TypeError("network connection was lost"));
      await settle();
    }, "network connection was lost"],
    ["begin refused", (c) => {
      c.shell.on("orvik_sendal_begin", () => Promise.reject(new Error("unsupported installer kind")));
      return serve(c, [bytes(3)]);
    }, "unsupported installer kind"],
    ["a batch refused with a bare string", (c) => {
      c.shell.on("orvik_sendal_chunk", () => Promise.reject("no download in progress"));
      return serve(c, [bytes(3)]);
    }, "no download in progress"],
    ["install refused", (c) => {
      c.shell.on("orvik_sendal_install", () => Promise.reject(new Error("incomplete download")));
      return serve(c, [bytes(3)]);
    }, "incomplete download"],
  ];
  for (const [name, run, reason] of cases) {
    await t.test(name, async () => {
      const c = catalogue();
      c.shell.on("orvik_sendal_cancel", () => Promise.reject(new Error("state poisoned")));
      install(c.page);
      await run(c);
      assert.deepEqual(stateReplies(c.page).at(-1), ["k1", "failed", reason]);
      assert.deepEqual(c.shell.named("orvik_sendal_cancel").map((x) => x.args), [{}]);
      install(c.page, {key: "k2"});
      await settle();
      assert.deepEqual(stateReplies(c.page).at(-1), ["k2", "downloading", undefined], "the next install runs");
    });
  }
});

test("cancel", async (t) => {
  await t.test("during the download: aborted, cancelled, the shell's file dropped", async () => {
    const {page, download, shell} = catalogue();
    install(page);
    await settle();
    download.respond();
    download.push(bytes(10));
    await settle();
    request(page, "cancel", {key: "k1"});
    await settle();
    assert.equal(download.requests[0].signal.aborted, true);
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "cancelled", "The operation was aborted."]);
    assert.deepEqual(shell.calls.map((c) => c.cmd), ["orvik_sendal_begin", "orvik_sendal_cancel"]);
  });
  await t.test("before the response", async () => {
    const {page, shell} = catalogue();
    install(page);
    await settle();
    request(page, "cancel", {key: "k1"});
    await settle();
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "cancelled", "The operation was aborted."]);
    assert.deepEqual(shell.calls.map((c) => c.cmd), ["orvik_sendal_cancel"]);
  });
  await t.test("without abortable requests: noticed at the next read", async () => {
    const {page, download, shell} = catalogue({abortable: false});
    install(page);
    await settle();
    assert.equal(download.requests[0].signal, undefined);
    download.respond();
    download.push(bytes(10));
    await settle();
    request(page, "cancel", {key: "k1"});
    await settle();
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "downloading", undefined]);
    download.push(bytes(10));
    await settle();
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "cancelled", "cancelled"]);
    assert.deepEqual(shell.named("orvik_sendal_chunk"), []);
    assert.equal(shell.named("orvik_sendal_cancel").length, 1);
  });
  // A cancel after the body has ended does not stop the job; it only turns a later failure
  // into "cancelled".
  const afterTheBody = [
    ["the install goes ahead", (installing) => installing.resolve({exit: 0}), ["installed", ""], 0],
    ["a failing install ends cancelled", (installing) => installing.reject(new Error("incomplete download")),
      ["cancelled", "incomplete download"], 1],
  ];
  for (const [name, finish, last, cancels] of afterTheBody) {
    await t.test(`after the body has ended: ${name}`, async () => {
      const {page, download, shell} = catalogue();
      const installing = deferred();
      shell.on("orvik_sendal_install", () => installing.promise);
      install(page);
      await serve({download}, [bytes(10)]);
      request(page, "cancel", {key: "k1"});
      finish(installing);
      await settle();
      assert.deepEqual(stateReplies(page).at(-1), ["k1", ...last]);
      assert.equal(shell.named("orvik_sendal_cancel").length, cancels);
    });
  }
  await t.test("an unknown key changes nothing", async () => {
    const {page, download} = catalogue();
    install(page);
    await settle();
    request(page, "cancel", {key: "k2"});
    await serve({download}, [bytes(10)]);
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "installed", ""]);
    assert.equal(download.requests[0].signal.aborted, false);
  });
});

test("one job at a time", async (t) => {
  await t.test("another key is refused at once and the running job goes on", async () => {
    const {page, download, shell} = catalogue();
    install(page);
    await settle();
    install(page, {key: "k2", url: "https://dl.vendor.test/other.exe"});
    install(page, {key: "k3", url: "https://example.org/x.exe"});
    await settle();
    assert.deepEqual(stateReplies(page), [
      ["k1", "downloading", undefined],
      ["k2", "failed", "another install is running"],
      ["k3", "failed", "another install is running"],
    ]);
    assert.equal(download.requests.length, 1);
    assert.deepEqual(shell.calls, [], "the shell's download slot is not touched");
    await serve({download}, [bytes(10)]);
    assert.deepEqual(stateReplies(page).at(-1), ["k1", "installed", ""]);
    assert.deepEqual(shell.named("orvik_sendal_begin").map((c) => c.args.filename), ["Orvik-Setup.exe"]);
  });
  await t.test("the running job's own key is ignored without a reply", async () => {
    const {page, download} = catalogue();
    install(page);
    await settle();
    install(page, {url: "https://dl.vendor.test/other.exe"});
    await settle();
    assert.deepEqual(stateReplies(page), [["k1", "downloading", undefined]]);
    assert.equal(download.requests.length, 1);
  });
  await t.test("a job runs until its final reply, through verifying and installing", async () => {
    const {page, download, shell} = catalogue();
    const installing = deferred();
    shell.on("orvik_sendal_install", () => installing.promise);
    install(page);
    await serve({download}, [bytes(10)]);
    install(page, {key: "k2"});
    await settle();
    assert.deepEqual(stateReplies(page).at(-1), ["k2", "failed", "another install is running"]);
    installing.resolve({exit: 0});
    await settle();
    install(page, {key: "k3"});
    await settle();
    assert.deepEqual(stateReplies(page).at(-1), ["k3", "downloading", undefined]);
  });
});
