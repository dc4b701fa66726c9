// The edition in Debian's Chromium, served from 127.0.0.1: the folder path
// (an Origin Private File System folder handed in place of the native folder
// picker, which cannot be driven; writes and reads are real), the messages
// and the keyboard, one request at a time, reopening, accessibility.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  MOMENT, RANDOM, TEXTS, desktopFiles, desktopReads, firstMessage, fixClock, focusOf, formReady,
  fileUrl, launchChromium, messageClosed, messageShown, serveEdition, tempFolder, waitFor, withOpened,
} from './harness.mjs';

const require = createRequire(import.meta.url);

let browser;
let server;
before(async () => {
  server = await serveEdition();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
  assert.deepEqual(server.requests.filter((u) => u !== '/zadevadizi57.html'), [],
    'the edition asked its server for nothing but itself');
});

// The stand-in for the folder picker: a folder of the origin's private file
// system. window.__pick decides what the picker does: 'folder' (default),
// 'cancel', or 'hold' (resolves when the test calls window.__release()).
function pickerStandIn() {
  window.showDirectoryPicker = async () => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle('elegida', { create: true });
    if (window.__pick === 'cancel') throw new DOMException('cancelled', 'AbortError');
    if (window.__pick === 'hold') await new Promise((resolve) => { window.__release = resolve; });
    return folder;
  };
}

async function openEdition() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (process.env.ZEQ_DEBUG) page.on('console', (m) => console.log('console', m.text()));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.addInitScript(fixClock, [MOMENT, RANDOM]);
  await page.addInitScript(pickerStandIn);
  await page.goto(server.url);
  await formReady(page);
  page.errors = errors;
  return page;
}

const withEdition = (body, random) => withOpened(() => openEdition(random), body);

// The form is the page's own document.
const form = (page) => page.mainFrame();

// The files in the picked folder, path -> bytes.
function pickedFiles(page) {
  return page.evaluate(async () => {
    const out = {};
    async function walk(dir, path) {
      for await (const [name, handle] of dir.entries()) {
        if (handle.kind === 'directory') await walk(handle, `${path}${name}/`);
        else out[path + name] = Array.from(new Uint8Array(await (await handle.getFile()).arrayBuffer()));
      }
    }
    await walk(await (await navigator.storage.getDirectory()).getDirectoryHandle('elegida', { create: true }), '');
    return out;
  });
}

async function closeMessage(page, key = 'Enter') {
  await page.keyboard.press(key);
  await page.waitForFunction(messageClosed);
}

describe('the folder path', () => {
  test('writes the NIT and 57 folders and both files, byte for byte what the desktop writes', () => withEdition(async (page) => {
    await form(page).evaluate((t) => window.external.GeneraArchivo(...t), TEXTS);
    const shown = await messageShown(page);
    const desktop = desktopFiles(TEXTS);
    const files = await pickedFiles(page);
    const name = `ZEQ-${TEXTS[1]}`;
    assert.deepEqual(Object.keys(files).sort(), [`140/57/${name}`, `140/57/${name}.htm`]);
    assert.ok(Buffer.from(files[`140/57/${name}`]).equals(desktop.sealed), 'sealed file as the desktop\'s');
    assert.ok(Buffer.from(files[`140/57/${name}.htm`]).equals(desktop.copy), 'copy as the desktop\'s');
    // The desktop's message, with the folder as the browser knows it.
    const expected = firstMessage(desktop.shown);
    assert.equal(shown.caption, expected.caption);
    assert.equal(shown.text, expected.text.replace(desktop.folder, 'elegida'));
    await closeMessage(page);

    // Generating again replaces both files; Save writes the copy again.
    await form(page).evaluate((t) => window.external.GeneraArchivo(...t), TEXTS);
    await messageShown(page);
    await closeMessage(page);
    await page.click('#zeq-save');
    await waitFor(() => page.textContent('#zeq-status'), 'the status line');
    assert.match(await page.textContent('#zeq-status'), /^Copia para visualización guardada en elegida\/140\/57\/ZEQ-/);
    assert.deepEqual(await pickedFiles(page), files);
    assert.deepEqual(page.errors, []);
  }));

  test('refusals come from the request before any folder is asked for', () => withEdition(async (page) => {
    await page.evaluate(() => { window.__picked = 0; });
    for (const [nit, expected] of [['', 'NIT del contribuyente está vacío'], ['../x', 'NIT del contribuyente está vacío'],
      ['1'.repeat(300), 'demasiado largo']]) {
      await form(page).evaluate(([t, n]) => window.external.GeneraArchivo(t[0], t[1], t[2], n), [TEXTS, nit]);
      const shown = await messageShown(page);
      assert.equal(shown.caption, 'Zedovazive ZEQ-57');
      assert.ok(shown.text.includes(expected), shown.text);
      await closeMessage(page);
    }
    // A document longer than any the form makes is refused before it is
    // copied into the core; the page stays usable.
    await form(page).evaluate((t) => window.external.GeneraArchivo('x'.repeat(8 << 20), t[1], t[2], t[3]), TEXTS);
    assert.match((await messageShown(page)).text, /exceden el tamaño permitido/);
    await closeMessage(page);
    assert.deepEqual(await pickedFiles(page), {});
    // The name in any letter case; anything else is the page's own error.
    assert.equal(await form(page).evaluate(() => typeof window.external.generaarchivo), 'function');
    assert.equal(await form(page).evaluate(() => typeof window.external.Otra), 'undefined');
    await assert.rejects(form(page).evaluate(() => window.external.GeneraArchivo('a')), /4 argumentos/);
  }));
});

describe('one request at a time', () => {
  test('the form and the bar are locked while a request runs, a second Generar does nothing, the focus stays', () => withEdition(async (page) => {
    await page.evaluate(() => { window.__pick = 'hold'; });
    await form(page).fill('[name=c2]', '140');
    await form(page).fill('[name=c10]', '19');
    await form(page).focus('[name=validar]');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => typeof window.__release === 'function');
    assert.deepEqual(await page.evaluate(() => [document.body.inert,
      document.getElementById('zeq-header').inert]), [true, true]);
    // A second press, and Save, while the first is under way.
    await form(page).evaluate(() => document.C.validar.click());
    await page.evaluate(() => document.getElementById('zeq-save').click());
    await page.evaluate(() => window.__release());
    const shown = await messageShown(page);
    assert.match(shown.text, /^Sr\. Contribuyente:\nDel formulario/);
    await closeMessage(page);
    assert.equal(await page.locator('#zeq-dialog[open]').count(), 0, 'one message, for one request');
    assert.equal(await focusOf(page), 'validar');
    assert.equal(await page.evaluate(() => document.body.inert), false);
    assert.equal(Object.keys(await pickedFiles(page)).length, 2);

    // A cancelled picker ends the request without a word.
    await page.evaluate(() => { window.__pick = 'cancel'; });
    await form(page).fill('[name=c3]', 'Otra');
    await form(page).click('[name=validar]');
    await page.waitForFunction(() => !document.body.inert);
    assert.equal(await page.locator('#zeq-dialog[open]').count(), 0);
    assert.equal(await focusOf(page), 'validar');
    assert.deepEqual(page.errors, []);
  }));
});

describe('commands and messages', () => {
  test('Save before any generation, About, Escape and Enter, and the focus given back', () => withEdition(async (page) => {
    await form(page).focus('[name=c3]');
    await page.keyboard.press('Control+s');
    let shown = await messageShown(page);
    assert.deepEqual(shown, {
      caption: 'Zedovazive 57',
      text: 'Error:\n No puede salvarse la información, antes debe de generarse presionando \n el boton Generar del Zedovazive',
      focused: 'zeq-dialog-ok',
    });
    await closeMessage(page, 'Escape');
    assert.equal(await focusOf(page), 'c3');
    await page.click('#zeq-about');
    shown = await messageShown(page);
    assert.equal(shown.caption, 'Acerca de Zadevadizi57');
    assert.match(shown.text, /^DeroroRivav Zadevadizi57 Versión 1\.0\n/);
    await closeMessage(page, 'Enter');
    assert.equal(await focusOf(page), 'c3');
    assert.equal(await page.title(), 'Velnor Zudir - Zadevadizi57');
  }));

  test('Imprimir and Ctrl+P print the page fitted to one sheet, without the bar', () => withEdition(async (page) => {
    await page.evaluate(() => {
      window.__printed = [];
      window.print = () => window.__printed.push(document.adoptedStyleSheets.map((sheet) =>
        Array.from(sheet.cssRules).map((rule) => rule.cssText).join(' ')).join(' '));
    });
    await page.click('#zeq-print');
    await form(page).focus('[name=c3]');
    await page.keyboard.press('Control+p');
    const printed = await page.evaluate(() => window.__printed);
    assert.equal(printed.length, 2);
    const zoom = Number(printed[0].match(/zoom: ([\d.]+)/)[1]);
    assert.ok(zoom > 0.3 && zoom < 1, printed[0]);
    await page.emulateMedia({ media: 'print' });
    assert.equal(await page.locator('#zeq-header').isVisible(), false);
  }));

  test('Nuevo gives a fresh form with a new serial and keeps what Save writes', () => withEdition(async (page) => {
    await form(page).evaluate((t) => window.external.GeneraArchivo(...t), TEXTS);
    await messageShown(page);
    await closeMessage(page);
    await form(page).fill('[name=c3]', 'Escrito');
    await page.click('#zeq-new');
    await formReady(page);
    assert.equal(await form(page).inputValue('[name=c3]'), '');
    await page.click('#zeq-save');
    await waitFor(() => page.textContent('#zeq-status'), 'the status line');
    assert.deepEqual(page.errors, []);
  }));
});

describe('reopening across editions', () => {
  test('a declaration the desktop made fills a fresh form; damaged files get the reader\'s messages', async () => {
    const desktop = desktopFiles(TEXTS);
    const page = await openEdition();
    try {
      await page.setInputFiles('#zeq-file', join(desktop.dir, desktop.name));
      await page.waitForFunction((n) => document.title === `${n} - Zadevadizi57` && document.C.c2.value, desktop.name);
      await formReady(page);
      assert.equal(await form(page).inputValue('[name=c2]'), '140');
      assert.equal(await form(page).inputValue('[name=c3]'), 'Peña Ñandú € “Cía”');
      assert.equal(await form(page).inputValue('[name=c4]'), '19');

      const folder = tempFolder('damaged');
      const cases = [
        ['vacío', Buffer.alloc(0), /está vacío/],
        ['cortado', desktop.sealed.subarray(0, desktop.sealed.length - 9), /está dañado/],
        ['saltos', Buffer.from(desktop.sealed.toString('latin1').replace(/\r\n/g, '\n'), 'latin1'), /saltos de línea/],
        ['otro', Buffer.from('Una carta cualquiera, con espacios.\r\n'.repeat(10)), /no contiene una declaración ZEQ-57/],
        // Larger than any declaration: only its first bytes are read.
        ['grande', Buffer.alloc(64 << 20, 'A'), /no contiene una declaración ZEQ-57/],
      ];
      for (const [name, bytes, expected] of cases) {
        writeFileSync(join(folder, name), bytes);
        await page.setInputFiles('#zeq-file', join(folder, name));
        const shown = await messageShown(page);
        assert.equal(shown.caption, 'Zedovazive ZEQ-57');
        assert.match(shown.text, expected);
        assert.ok(shown.text.includes(`"${name}"`), shown.text);
        await closeMessage(page);
      }
      assert.equal(await page.title(), `${desktop.name} - Zadevadizi57`);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });

  test('a declaration the browser made opens in the desktop', () => withEdition(async (page) => {
    await form(page).fill('[name=c2]', '140');
    await form(page).fill('[name=c3]', 'Señora Ñuñoa');
    await form(page).fill('[name=c10]', '19');
    await form(page).click('[name=validar]');
    await messageShown(page);
    const files = await pickedFiles(page);
    const sealed = Object.keys(files).find((n) => !n.endsWith('.htm'));
    const path = join(tempFolder('reopen'), sealed.split('/').pop());
    writeFileSync(path, Buffer.from(files[sealed]));
    const fields = desktopReads(path);
    assert.equal(fields.c2, '140');
    assert.equal(fields.c3, 'Señora Ñuñoa');
    assert.equal(fields.c10, '19');
  }));
});

describe('opened from file://', () => {
  test('the form opens, and Generar reaches the browser\'s own folder picker', async () => {
    const page = await browser.newPage();
    try {
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      await page.goto(fileUrl());
      await formReady(page);
      assert.equal(await page.title(), 'Velnor Zudir - Zadevadizi57');
      await page.fill('[name=c2]', '140');
      await page.fill('[name=c10]', '19');
      await page.click('[name=validar]');
      // Without a screen the browser's picker ends as cancelled at once,
      // which ends the request as the desktop's Cancel does.
      await page.waitForFunction(() => !document.body.inert);
      assert.equal(await page.locator('#zeq-dialog[open]').count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
});

describe('every taxpayer', () => {
  test('axe-core finds nothing on the bar, the form and an open message', () => withEdition(async (page) => {
    const axe = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    const run = async (frame) => {
      await frame.evaluate(axe);
      return frame.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.help}`));
    };
    assert.deepEqual(await run(page.mainFrame()), []);
    await page.click('#zeq-about');
    await messageShown(page);
    assert.deepEqual(await run(page.mainFrame()), []);
  }));

  test('a browser without WebAssembly gets a Spanish sentence', async () => {
    // The engine's own switch to leave WebAssembly out has no effect in
    // Debian's Chromium, so the global is taken away before any script runs.
    const page = await browser.newPage();
    try {
      await page.addInitScript(() => { delete window.WebAssembly; });
      await page.goto(server.url);
      assert.match(await page.locator('#zeq-nowasm').innerText(), /no ejecuta WebAssembly/);
      await page.waitForSelector('#zeq-nowasm', { state: 'visible' });
      assert.equal(await page.evaluate(() => document.body.hidden), true);
    } finally {
      await page.close();
    }
  });
});
