import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {mkdtempSync, readFileSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {test} from "node:test";
import vm from "node:vm";
import {
  bridgeValues,
  cppHeader,
  escapeRegExpSource,
  readPageApiNames,
  renderBridge,
  renderTemplate,
} from "../../src/main/bridge/render.mjs";
import {bridgeScript, makePage, PAGE_API, settle, Shell, TEST_DOMAIN} from "./fake_window.mjs";

const renderer = new URL("../../src/main/bridge/render.mjs", import.meta.url).pathname;
const pageApiPath = new URL("../../src/framework/page_api.h", import.meta.url).pathname;
const pageApiHeader = readFileSync(pageApiPath, "utf8");

const HEADER = `
namespace x {
inline constexpr char global_name[] = "__A__";
  inline constexpr char internals_name[] = "__B__";
inline constexpr char cmd_app_name[] = "plugin:app|name";
}
`;

test("page API names come from the framework's header", () => {
  assert.deepEqual(readPageApiNames(HEADER), {global: "__A__", internals: "__B__"});
  assert.throws(() => readPageApiNames(HEADER.replace(/.*internals_name.*\n/, "")), /internals_name/);
  assert.throws(() => readPageApiNames('inline constexpr char global_name[] = "";\n'), /global_name/);
});

test("the rendered script calls the shell under the header's names", async () => {
  const shell = new Shell().on("tts_available", () => true);
  const page = makePage({href: "https://panel.vendor.test/app/work", shell, readyState: "complete"}).run();
  page.receive({type: "orvik.tts.speak", text: "x"});
  await settle();
  page.clock.frame();
  page.clock.advance(120);
  assert.deepEqual(shell.calls.map((c) => [c.via, c.cmd]),
    [["page", "tts_available"], ["page", "tts_speak"], ["internal", "orvik_app_ready"]]);
  assert.ok(bridgeScript.includes(JSON.stringify(PAGE_API.global)));
  assert.ok(!/@[A-Z0-9_]+@/.test(bridgeScript), "no placeholder is left");
});

test("values become script literals that evaluate to exactly the text", async (t) => {
  const domains = [
    TEST_DOMAIN,
    'quo"te\\back\\slash',
    "line\nbreak\r\ttab\u0000nul",
    "sep\u2028\u2029arators",
    "ünï.кодировка.例え",
    "</script><!--",
  ];
  for (const domain of domains) {
    await t.test(JSON.stringify(domain), () => {
      const values = bridgeValues({pageApiHeader: HEADER, makerDomain: domain});
      const probe = renderTemplate(
        "[@MAKER_DOMAIN_LITERAL@, @MAKER_DOMAIN_PATTERN_LITERAL@, @PAGE_API_GLOBAL@, @PAGE_API_INTERNALS@]", values);
      const [literal, pattern, global, internals] = vm.runInNewContext(probe);
      assert.equal(literal, domain);
      assert.equal(new RegExp(`^${pattern}$`).test(domain), true);
      assert.equal(global, "__A__");
      assert.equal(internals, "__B__");
    });
  }
});

test("the domain's pattern matches the domain and nothing else", async (t) => {
  const syntax = "^$\\.*+?()[]{}|/";
  const cases = [
    ["every regular-expression character", `a${syntax}b`, [`a${syntax}b`],
      [`a${syntax.replace(".", "x")}b`, "ab", `a${syntax}`]],
    ["dots", "vendor.test", ["vendor.test"], ["vendorxtest", "vendor.tes"]],
    ["a star", "a*b", ["a*b"], ["b", "aaab"]],
    ["alternation", "a|b", ["a|b"], ["a", "b"]],
  ];
  for (const [name, domain, matches, others] of cases) {
    await t.test(name, () => {
      const rule = new RegExp(`^${escapeRegExpSource(domain)}$`, "i");
      for (const text of matches) assert.equal(rule.test(text), true, text);
      for (const text of others) assert.equal(rule.test(text), false, text);
    });
  }
});

test("rendering refuses what would make a wrong script", async (t) => {
  const values = bridgeValues({pageApiHeader: HEADER, makerDomain: TEST_DOMAIN});
  await t.test("an unknown placeholder", () => {
    assert.throws(() => renderTemplate("@MAKER_DOMAIN_LITERAL@ @PAGE_API_GLOBAL@ @PAGE_API_INTERNALS@ " +
      "@MAKER_DOMAIN_PATTERN_LITERAL@ @SERVICE@", values), /@SERVICE@/);
  });
  await t.test("a value never used", () => {
    assert.throws(() => renderTemplate("@MAKER_DOMAIN_LITERAL@", values), /never used/);
  });
  await t.test("an empty domain", () => {
    assert.throws(() => bridgeValues({pageApiHeader: HEADER, makerDomain: ""}), /empty/);
  });
});

test("the rendered script is valid and its domain is the one given", async () => {
  const script = renderBridge({pageApiHeader, makerDomain: "other.example"});
  assert.doesNotThrow(() => new vm.Script(script));
  const page = makePage({href: "https://panel.other.example/app/work"});
  page.shell.on("tts_available", () => true);
  vm.runInContext(script, vm.createContext(page.window));
  page.window.dispatch("message", {data: {type: "orvik.tts.speak", text: "x"}, origin: "https://a.other.example"});
  page.window.dispatch("message", {data: {type: "orvik.tts.speak", text: "y"}, origin: `https://${TEST_DOMAIN}`});
  await settle();
  assert.deepEqual(page.shell.named("tts_speak").map((c) => c.args.text), ["x"]);
});

test("the C++ header holds the script exactly, in a raw string it cannot end early", () => {
  for (const script of [bridgeScript, 'a)js" b )js0" c', "plain"]) {
    const header = cppHeader(script);
    const literal = /R"(\w*)\(([\s\S]*)\)\1";/.exec(header);
    assert.ok(literal, "one raw string literal");
    assert.equal(literal[2], script);
    assert.equal(script.includes(`)${literal[1]}"`), false);
  }
});

test("the command line prints the script, or writes the header", () => {
  const printed = execFileSync(process.execPath, [renderer, "--page-api", pageApiPath, "--domain", TEST_DOMAIN],
    {encoding: "utf8"});
  assert.equal(printed, bridgeScript);
  const dir = mkdtempSync(join(tmpdir(), "bridge-render-"));
  const out = join(dir, "bridge_script.h");
  execFileSync(process.execPath, [renderer, "--page-api", pageApiPath, "--domain", TEST_DOMAIN, "--header", out]);
  assert.equal(readFileSync(out, "utf8"), cppHeader(bridgeScript));
  const broken = join(dir, "page_api.h");
  writeFileSync(broken, "// no names here\n");
  assert.throws(
    () => execFileSync(process.execPath, [renderer, "--page-api", broken, "--domain", TEST_DOMAIN], {stdio: "pipe"}),
    (error) => error.status === 1 && /global_name/.test(error.stderr));
});
