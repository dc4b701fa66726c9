// The edition in Debian's Firefox ESR, opened from file://, driven through
// puppeteer-core over WebDriver BiDi. Firefox has no folder picker, so both
// files go to the downloads, with their exact names and bytes.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  MOMENT, RANDOM, TEXTS, desktopFiles, desktopReads, firstMessage, fixClock, fileUrl, focusOf,
  formReady, launchFirefox, messageClosed, messageShown, tempFolder, waitFor, withOpened,
} from './harness.mjs';

let browser;
let downloads;
before(async () => {
  downloads = tempFolder('downloads');
  browser = await launchFirefox(downloads);
});
after(async () => {
  await browser?.close();
});

async function openEdition(random = RANDOM) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.evaluateOnNewDocument(fixClock, [MOMENT, random]);
  await page.goto(fileUrl());
  await formReady(page);
  return page;
}

const withEdition = (body, random) => withOpened(() => openEdition(random), body);

// The form is the page's own document.
const form = (page) => page.mainFrame();

// The downloaded files named `names`, once the browser has finished them.
async function downloaded(names) {
  await waitFor(() => names.every((n) => existsSync(join(downloads, n))) &&
    !readdirSync(downloads).some((n) => n.endsWith('.part')), `downloads ${names.join(', ')}`);
  return names.map((n) => readFileSync(join(downloads, n)));
}

async function closeMessage(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(messageClosed);
}

test('both files go to the downloads with the desktop\'s names and bytes, and the message says where', () => withEdition(async (page) => {
  await form(page).evaluate((t) => window.external.GeneraArchivo(...t), TEXTS);
  const shown = await messageShown(page);
  const desktop = desktopFiles(TEXTS);
  const [sealed, copy] = await downloaded([desktop.name, `${desktop.name}.htm`]);
  assert.ok(sealed.equals(desktop.sealed), 'sealed file as the desktop\'s');
  assert.ok(copy.equals(desktop.copy), 'copy as the desktop\'s');
  assert.equal(shown.caption, firstMessage(desktop.shown).caption);
  assert.match(shown.text, new RegExp(`nombre ${desktop.name} en la carpeta de descargas de su navegador`));
  await closeMessage(page);
  assert.deepEqual(page.errors, []);
}));

// Another serial than the first test's, so another file name.
test('a declaration filled in the form, downloaded, opens in the desktop and again here; Save downloads its copy again', () => withEdition(async (page) => {
  const f = form(page);
  await f.type('[name=c2]', '140');
  await f.type('[name=c3]', 'Señora Ñuñoa');
  await f.type('[name=c10]', '19');
  await f.click('[name=validar]');
  const shown = await messageShown(page);
  const name = shown.text.match(/nombre (ZEQ-\d+) en la carpeta/)[1];
  const [sealed, copy] = await downloaded([name, `${name}.htm`]);
  await closeMessage(page);
  assert.equal(await focusOf(page), 'validar');

  const fields = desktopReads(join(downloads, name));
  assert.equal(fields.c2, '140');
  assert.equal(fields.c3, 'Señora Ñuñoa');

  const input = await page.$('#zeq-file');
  await input.uploadFile(join(downloads, name));
  await page.waitForFunction((n) => document.title === `${n} - Zadevadizi57` && document.C.c2.value, {}, name);
  await formReady(page);
  assert.equal(await form(page).$eval('[name=c3]', (e) => e.value), 'Señora Ñuñoa');
  assert.equal(await form(page).$eval('[name=c10]', (e) => e.value), '19');

  // The copy again, under the name the browser gives a second download.
  await page.click('#zeq-save');
  await waitFor(() => page.$eval('#zeq-status', (e) => e.textContent), 'the status line');
  await waitFor(() => readdirSync(downloads).filter((n) => n.startsWith(`${name}(`) && n.endsWith('.htm')).length === 1 &&
    !readdirSync(downloads).some((n) => n.endsWith('.part')), 'the second copy');
  const again = readdirSync(downloads).find((n) => n.startsWith(`${name}(`) && n.endsWith('.htm'));
  assert.ok(readFileSync(join(downloads, again)).equals(copy));
  assert.ok(sealed.length > 0);
  assert.deepEqual(page.errors, []);
}, 0.42));
