// The browser edition in real browsers: Debian's Chromium through
// playwright-core, served from 127.0.0.1 or opened from file://, and Debian's
// Firefox ESR through puppeteer-core over WebDriver BiDi, opened from file://
// with its downloads going to a folder of the test's own. The desktop's files
// for the same texts and moment come from its own output code
// (zeq-desktop-files).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must be set (script/test sets it)`);
  return value;
}

export const webFile = () => need('ZEQ_WEB_FILE');
export const fileUrl = () => pathToFileURL(webFile()).href;

export function tempFolder(tag) {
  return mkdtempSync(join(tmpdir(), `zeq-web-${tag}-`));
}

// The moment every page and the desktop seal at, in local time; Math.random
// fixed too, so the form's serial is known.
export const MOMENT = { year: 2002, month: 7, day: 6, hour: 9, minute: 5, second: 3, ms: 250 };
export const RANDOM = 0.07;

export function momentText(m = MOMENT) {
  const two = (n) => String(n).padStart(2, '0');
  return `${m.year}-${two(m.month)}-${two(m.day)} ${two(m.hour)}:${two(m.minute)}:${two(m.second)}.` +
    String(m.ms).padStart(3, '0');
}

// Runs in every document of the page, the edition's and the form's, before
// their scripts: the clock stands still at `moment` and Math.random is fixed.
export function fixClock([m, random]) {
  const fixed = new Date(m.year, m.month - 1, m.day, m.hour, m.minute, m.second, m.ms).getTime();
  const RealDate = Date;
  function FixedDate(...args) {
    if (!new.target) return new RealDate(fixed).toString();
    return args.length ? new RealDate(...args) : new RealDate(fixed);
  }
  FixedDate.prototype = RealDate.prototype;
  FixedDate.now = () => fixed;
  FixedDate.UTC = RealDate.UTC;
  FixedDate.parse = RealDate.parse;
  window.Date = FixedDate;
  Math.random = () => random;
}

// The desktop's two files for `texts` at MOMENT, and the messages it showed.
export function desktopFiles(texts) {
  const folder = tempFolder('desktop');
  const input = join(folder, 'texts');
  writeFileSync(input, Buffer.concat(texts.flatMap((t) => {
    const bytes = Buffer.from(t, 'utf8');
    return [Buffer.from(`${bytes.length}\n`), bytes];
  })));
  const shown = execFileSync(need('ZEQ_DESKTOP_FILES'), ['generate', folder, momentText(), input],
    { encoding: 'utf8' });
  const dir = join(folder, texts[3], '57');
  const name = `ZEQ-${texts[1]}`;
  return { folder, dir, name, shown, sealed: readFileSync(join(dir, name)), copy: readFileSync(join(dir, `${name}.htm`)) };
}

// The fields the desktop reads back from a declaration file, or its error.
export function desktopReads(path) {
  try {
    const out = execFileSync(need('ZEQ_DESKTOP_FILES'), ['read', path], { encoding: 'utf8' });
    return Object.fromEntries(out.trimEnd().split('\n').map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
  } catch (e) {
    return { error: e.stdout };
  }
}

// Texts handed to GeneraArchivo directly, as the page hands them; the
// snapshot and the name carry characters from both halves of Windows-1252
// and one it lacks.
export const TEXTS = [
  ' <FORMULARIO><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>140</NIT>' +
    '<NOMBRE><![CDATA[Peña Ñandú € “Cía”]]></NOMBRE><CASILLAS><CASILLA ID="4">19</CASILLA></CASILLAS></FORMULARIO>',
  '1400057020709050307',
  '\r\n<form name="C"><input value="Peña Ñandú € 😀" disabled=""></form>\n',
  '140',
];

// A small HTTP server on 127.0.0.1 that serves the edition and nothing else.
export async function serveEdition() {
  const bytes = readFileSync(webFile());
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    if (request.url === '/zadevadizi57.html') {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(bytes);
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/zadevadizi57.html`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The browsers' own services (form autofill data, component and settings
// updates) are turned off or pointed nowhere, so that only what the edition
// sends would be heard: Google's hosts, which only the browser's services
// use, are never looked up.
const CHROMIUM_QUIET = ['--disable-features=AutofillServerCommunication,OptimizationHints,MediaRouter,Translate',
  '--disable-domain-reliability', '--no-pings', '--disable-client-side-phishing-detection',
  '--host-resolver-rules=MAP *.google.com ~NOTFOUND, MAP *.googleapis.com ~NOTFOUND'];

export async function launchChromium(extraArgs = []) {
  const { chromium } = await import('playwright-core');
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS.concat(CHROMIUM_QUIET, extraArgs) });
}

export async function launchFirefox(downloads) {
  const { default: puppeteer } = await import('puppeteer-core');
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: '/usr/bin/firefox-esr',
    headless: true,
    extraPrefsFirefox: {
      'browser.download.dir': downloads,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.manager.showWhenStarting': false,
    },
  });
}

// The message dialog's caption and text once it is open.
export async function messageShown(page) {
  await page.waitForSelector('#zeq-dialog[open]');
  return page.evaluate(() => ({
    caption: document.getElementById('zeq-dialog-caption').textContent,
    text: document.getElementById('zeq-dialog-text').textContent,
    focused: document.activeElement.id,
  }));
}

// Where the keyboard is: the focused element's name, or its id.
export function focusOf(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    return e ? e.name || e.id || e.tagName : null;
  });
}

// True once the form has loaded, the core is ready and nothing is locked.
export function formIsReady() {
  const header = document.getElementById('zeq-header');
  return document.readyState === 'complete' && document.C && document.C.c1.value !== '' && header &&
    !header.inert && performance.getEntriesByName('zeq-form-ready').length > 0;
}

export const formReady = (page) => page.waitForFunction(formIsReady);

// Runs body(page) on the page open() gives, and closes it whatever happens.
export async function withOpened(open, body) {
  const page = await open();
  try {
    await body(page);
  } finally {
    await page.close();
  }
}

// True once a message box is closed and nothing is locked.
export function messageClosed() {
  const header = document.getElementById('zeq-header');
  return !document.getElementById('zeq-dialog').open && !header.inert;
}

export async function waitFor(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    assert.ok(Date.now() < end, `timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The message a desktop generation shows first, its caption and text.
export function firstMessage(shown) {
  const [caption, ...rest] = shown.split('\n');
  return { caption, text: rest.join('\n').trimEnd() };
}
