// Loads the built form page into Debian's Chromium the way the program serves
// it: the Windows-1252 bytes under text/html; charset=windows-1252, with a
// window.external in place before the page's own scripts run. Nothing leaves
// the machine: every other request is refused.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const PAGE_URL = 'http://zeq57.test/zeq57.htm';

export function pageFile() {
  const file = process.env.ZEQ_PAGE_FILE;
  if (!file) throw new Error('ZEQ_PAGE_FILE must name the built page (build/<preset>/page/zeq57.htm)');
  return file;
}

let bytes;
export function pageBytes() {
  bytes ??= readFileSync(pageFile());
  return bytes;
}

// Local time zone of every page; six hours behind UTC and without summer time,
// so a page that read UTC instead of local time would show other hours and days.
export const TIME_ZONE = 'America/Guatemala';

// A moment in that zone, e.g. at('2002-07-06 09:05:03').
export function at(local) {
  return new Date(local.replace(' ', 'T') + '-06:00');
}

const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function routePage(route) {
  const url = route.request().url();
  if (url === PAGE_URL) {
    return route.fulfill({
      status: 200,
      headers: { 'Content-Type': 'text/html; charset=windows-1252' },
      body: pageBytes(),
    });
  }
  return url.startsWith('http://zeq57.test/') ? route.fulfill({ status: 404, body: '' }) : route.abort();
}

// One browser and one browser context per test file; each case gets a fresh
// page. Cases within a file run one after another, so the context's clock is
// set for each page just before it loads.
export function useBrowser() {
  const holder = {};
  before(async () => {
    holder.browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
    holder.context = await holder.browser.newContext({ timezoneId: TIME_ZONE, locale: 'es-ES' });
    await holder.context.route('**/*', routePage);
  });
  after(async () => {
    await holder.browser?.close();
  });
  return holder;
}

// Stands in for the program's bridge: records each call with its arguments.
function installExternal() {
  const calls = [];
  Object.defineProperty(window, '__calls', { value: calls });
  Object.defineProperty(window, 'external', {
    configurable: true,
    value: {
      GeneraArchivo(...args) {
        calls.push(args.map((a) => ({ type: typeof a, value: String(a) })));
      },
    },
  });
}

function fixRandom(value) {
  Math.random = () => value;
}

// Opens a fresh page at the given local moment with Math.random fixed, runs
// body(form) and then fails when the page threw or logged a console error.
export async function withPage(holder, { time = at('2002-07-06 09:05:03'), random = 0.07 } = {}, body) {
  const errors = [];
  const alerts = [];
  const page = await holder.context.newPage();
  try {
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });
    page.on('dialog', async (d) => {
      alerts.push({ type: d.type(), message: d.message() });
      await d.accept();
    });
    await page.clock.setFixedTime(time);
    await page.addInitScript(installExternal);
    await page.addInitScript(fixRandom, random);
    await page.goto(PAGE_URL, { waitUntil: 'load' });
    await body(new Form(page, alerts));
  } finally {
    await page.close();
  }
  assert.deepEqual(errors, [], 'the page threw or logged an error');
}

// The form page as the tests use it.
export class Form {
  constructor(page, alerts) {
    this.page = page;
    this.alerts = alerts;
  }

  // The texts of the alerts shown so far; each must be a plain alert.
  alertTexts() {
    for (const a of this.alerts) assert.equal(a.type, 'alert');
    return this.alerts.map((a) => a.message);
  }

  clearAlerts() {
    this.alerts.length = 0;
  }

  // Sets field values without running any of their events.
  async set(values) {
    await this.page.evaluate((v) => {
      for (const [name, value] of Object.entries(v)) document.C[name].value = value;
    }, values);
  }

  async values(...names) {
    return this.page.evaluate((n) => Object.fromEntries(n.map((name) => [name, document.C[name].value])), names);
  }

  async value(name) {
    return (await this.values(name))[name];
  }

  // Types into a field and leaves it, which runs its test.
  async leave(name, value) {
    const field = this.page.locator(`[name="${name}"]`);
    if (value !== undefined) await field.fill(value);
    else await field.focus();
    await field.blur();
  }

  // The focused field's name and whether its whole text is selected.
  async focus() {
    return this.page.evaluate(() => {
      const e = document.activeElement;
      const whole = e && e.value !== undefined && e.selectionStart === 0 && e.selectionEnd === e.value.length
        && e.value.length > 0;
      return { name: e ? e.name || e.tagName : null, selected: Boolean(whole) };
    });
  }

  async generar() {
    await this.page.locator('[name="validar"]').click();
  }

  // The calls that reached window.external.GeneraArchivo.
  async calls() {
    return this.page.evaluate(() => window.__calls);
  }
}
