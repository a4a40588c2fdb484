// The splash page's own script, run against a small stand-in for the page it finds, for each
// language it may be given. Usage: node --test splash_language.test.mjs (SPLASH_PAGE=<file>).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const page = readFileSync(process.env.SPLASH_PAGE, "utf8");
const script = page.match(/<script>([\s\S]*?)<\/script>/)[1];
const persianName = "\u06a9\u0648\u0631\u0648\u0650\u0644";
const persianSubLine = "\u0632\u06cc\u0633\u062a\u200c\u0628\u0648\u0645 \u0627\u0648\u0631\u0648\u06cc\u06a9";

// Runs the script with `bootLanguage` (undefined: not set) and `browserLanguage`, and gives
// what the page then shows.
function run(bootLanguage, browserLanguage) {
  const elements = { n: { textContent: persianName }, e: { textContent: persianSubLine } };
  const document = {
    documentElement: { lang: "fa", dir: "rtl" },
    title: persianName,
    getElementById: (id) => elements[id],
  };
  const window = {};
  if (bootLanguage !== undefined) window.__OV_LANG = bootLanguage;
  const context = { window, document, navigator: { language: browserLanguage }, String };
  vm.runInNewContext(script, context);
  return {
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    heading: elements.n.textContent,
    subLine: elements.e.textContent,
    title: document.title,
  };
}

const persian = { lang: "fa", dir: "rtl", heading: persianName, subLine: persianSubLine, title: persianName };
const latin = (lang, dir) => ({ lang, dir, heading: "Quorvel", subLine: "Orvik", title: "Quorvel" });

const cases = [
  ["boot language fa", "fa", "en-US", persian],
  ["no boot language, Persian browser", undefined, "fa-IR", persian],
  ["boot language en", "en", "fa-IR", latin("en", "ltr")],
  ["Arabic of Saudi Arabia", "ar-SA", undefined, latin("ar", "rtl")],
  ["empty boot language, English browser", "", "en-GB", latin("en", "ltr")],
  ["empty boot language, no browser language", "", undefined, persian],
  ["empty boot language, empty browser language", "", "", persian],
  ["Persian in capitals", "FA", "en-US", persian],
  ["English region tag in capitals", "EN-US", undefined, latin("en", "ltr")],
];

for (const [name, bootLanguage, browserLanguage, expected] of cases) {
  test(name, () => assert.deepEqual(run(bootLanguage, browserLanguage), expected));
}
