// Benchmarks of the browser edition, each a ratio measured in this one run:
//   sealing the largest document in Chromium (WebAssembly) against the same
//   code native; opening the edition from file:// until its form is ready
//   against the bare form page until it has loaded, in the same Chromium;
//   and the file's size, whole and gzipped.
// Usage (script/test builds what it needs):
//   node bench/web/run.mjs <zadevadizi57.html> <zeq57.htm> <zeq-seal-bench.js> <zeq_web_seal_native>

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [edition, barePage, sealModule, sealNative] = process.argv.slice(2);
if (!sealNative) {
  console.error('usage: node bench/web/run.mjs <zadevadizi57.html> <zeq57.htm> <zeq-seal-bench.js> <zeq_web_seal_native>');
  process.exit(2);
}
const ROUNDS = 400;
const OPENINGS = 15;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  // Sealing: five runs each, alternating, the median of each side.
  const page = await browser.newPage();
  await page.setContent('<!DOCTYPE html><title>seal</title>');
  await page.addScriptTag({ content: readFileSync(sealModule, 'utf8') });
  await page.evaluate(async () => { window.bench = await ZeqSealBench(); });
  const browserMs = [];
  const nativeMs = [];
  for (let i = 0; i < 5; i++) {
    browserMs.push(await page.evaluate((n) => window.bench._zeq_bench_seal(n), ROUNDS));
    nativeMs.push(Number(execFileSync(sealNative, [String(ROUNDS)], { encoding: 'utf8' })));
  }
  await page.close();
  const seal = { browser: median(browserMs), native: median(nativeMs) };

  // Opening: each a fresh page, alternating, the median of each side.
  const editionMs = [];
  const bareMs = [];
  for (let i = 0; i < OPENINGS; i++) {
    const e = await browser.newPage();
    await e.goto(pathToFileURL(edition).href);
    await e.waitForFunction(() => performance.getEntriesByName('zeq-form-ready').length > 0);
    editionMs.push(await e.evaluate(() => performance.getEntriesByName('zeq-form-ready')[0].startTime));
    await e.close();
    const b = await browser.newPage();
    await b.goto(pathToFileURL(barePage).href, { waitUntil: 'load' });
    bareMs.push(await b.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
    await b.close();
  }
  const open = { edition: median(editionMs), bare: median(bareMs) };

  const bytes = readFileSync(edition);
  const size = { raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };

  console.log(`sealing the largest document: browser ${seal.browser.toFixed(3)} ms, native ${seal.native.toFixed(3)} ms, ` +
    `ratio ${(seal.browser / seal.native).toFixed(2)} (target <= 1.6)`);
  console.log(`opening until the form is ready: edition ${open.edition.toFixed(1)} ms, bare page ${open.bare.toFixed(1)} ms, ` +
    `ratio ${(open.edition / open.bare).toFixed(2)} (target <= 1.2)`);
  console.log(`file size: ${(size.raw / 1024).toFixed(1)} KB (target <= 150), gzipped ${(size.gzip / 1024).toFixed(1)} KB (target <= 60)`);
} finally {
  await browser.close();
}
