// What assistive technology reads from the page: axe-core finds no violation,
// before and after a field error; every field carries a name of its own, said
// as the form reads; the names and roles change nothing that is seen.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();
const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// The violations axe reports, one line per rule with the elements concerned.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async (tags) => {
    const result = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, AXE_TAGS);
  return violations;
}

describe('axe-core', () => {
  test('finds nothing on the page as loaded', () =>
    withPage(browser, {}, async (form) => {
      assert.deepEqual(await axeViolations(form.page), []);
    }));

  // A field error leaves a selected NIT, or an emptied and focused day; the
  // page must stay as readable as it was.
  const errors = [
    { field: 'c4', value: '1234', alert: /^Error:\nEn el cuadro "Otorgo autorización"/, focus: 'c4' },
    { field: 'dia7', value: '32', alert: /^Error:\nEl dia debe estar entre 1/, focus: 'dia7' },
  ];
  for (const { field, value, alert, focus } of errors) {
    test(`finds nothing after the error in ${field}`, () =>
      withPage(browser, {}, async (form) => {
        await form.leave(field, value);
        const texts = form.alertTexts();
        assert.equal(texts.length, 1);
        assert.match(texts[0], alert);
        assert.equal((await form.focus()).name, focus);
        assert.deepEqual(await axeViolations(form.page), []);
      }));
  }
});

// Chromium's own accessibility tree: the role and name it hands to the screen
// reader for each element that has a name attribute.
async function namedNodes(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const found = [];
    for (const node of nodes) {
      if (node.ignored || node.backendDOMNodeId === undefined) continue;
      const { node: dom } = await cdp.send('DOM.describeNode', { backendNodeId: node.backendDOMNodeId });
      const attributes = dom.attributes ?? [];
      const at = attributes.indexOf('name');
      if (at < 0 || dom.nodeName !== 'INPUT') continue;
      found.push({ field: attributes[at + 1], role: node.role?.value, name: node.name?.value });
    }
    return found;
  } finally {
    await cdp.detach();
  }
}

function granted(row, first) {
  return [
    { field: `c${first}`, role: 'textbox', name: `Contador autorizado ${row}: NIT` },
    { field: `dia${first + 1}`, role: 'textbox', name: `Contador autorizado ${row}: día de inicio` },
    { field: `mes${first + 1}`, role: 'textbox', name: `Contador autorizado ${row}: mes de inicio` },
    { field: `anio${first + 1}`, role: 'textbox', name: `Contador autorizado ${row}: año de inicio` },
  ];
}

const EXPECTED_NAMES = [
  { field: 'c2', role: 'textbox', name: 'NIT del contribuyente' },
  { field: 'c3', role: 'textbox', name: 'Nombre o razón social del contribuyente' },
  ...granted(1, 4), ...granted(2, 6), ...granted(3, 8),
  { field: 'c10', role: 'textbox', name: 'Contador revocado 1: NIT' },
  { field: 'c11', role: 'textbox', name: 'Contador revocado 2: NIT' },
  { field: 'c12', role: 'textbox', name: 'Contador revocado 3: NIT' },
  { field: 'validar', role: 'button', name: 'Generar' },
];

describe('names and roles', () => {
  test('every field, in document order, has its own name; hidden fields are not shown', () =>
    withPage(browser, {}, async (form) => {
      assert.deepEqual(await namedNodes(form.page), EXPECTED_NAMES);
    }));

  test('the tooltips stay, as descriptions; the page is Spanish; no layout table is a data table', () =>
    withPage(browser, {}, async (form) => {
      const page = form.page;
      assert.equal(await page.getByRole('textbox', { name: 'Contador revocado 2: NIT', exact: true })
        .getAttribute('title'), 'NIT del Contador');
      assert.equal(await page.getAttribute('html', 'lang'), 'es');
      assert.equal(await page.getByRole('table').count(), 0);
      assert.equal(await page.getByRole('main').count(), 1);
      assert.deepEqual(await page.getByRole('heading', { level: 1 }).allInnerTexts(),
        ['Zedovazive para otorgar y/o revocar\n\nAUTORIZACIONES A CONTADORES']);
      assert.deepEqual(await page.getByRole('heading', { level: 2 }).allInnerTexts(), [
        'A) DECLARACIÓN DEL CONTRIBUYENTE', 'B) CONTRIBUYENTE AUTORIZA A CONTADOR',
        'C) CONTRIBUYENTE REVOCA AUTORIZACION', 'D) DECLARACIÓN SOBRE LOS ACUSES DE RECIBO']);
    }));

  // The names, roles and landmarks are markup that draws nothing: the page
  // looks the same with all of it taken away again.
  test('taking the accessibility markup away changes no pixel', () =>
    withPage(browser, {}, async (form) => {
      const page = form.page;
      await page.setViewportSize({ width: 1024, height: 1400 });
      const shown = await page.screenshot({ fullPage: true });
      const removed = await page.evaluate(() => {
        let count = 0;
        const unwrap = (e) => { e.replaceWith(...e.childNodes); count++; };
        document.querySelectorAll('label, span[role="heading"], main').forEach(unwrap);
        for (const e of document.querySelectorAll('*')) {
          for (const a of [...e.attributes]) {
            if (a.name === 'role' || a.name === 'lang' || a.name.startsWith('aria-')) {
              e.removeAttribute(a.name);
              count++;
            }
          }
        }
        return count;
      });
      assert.ok(removed > 0, 'no accessibility markup found');
      assert.ok(shown.equals(await page.screenshot({ fullPage: true })), 'the page looks different');
    }));
});

// Once the message of a rule of "Generar" is closed, the cursor is where the
// taxpayer has to type; after a generation it is back on "Generar".
describe('focus after Generar', () => {
  const cases = [
    { name: 'taxpayer NIT missing', values: {}, focus: 'c2' },
    { name: 'no accountant NIT', values: { c2: '140' }, focus: 'c4' },
    { name: 'granting row without its month', values: { c2: '140', c6: '19', mes7: '' }, focus: 'mes7' },
    { name: 'generated', values: { c2: '140', c10: '19' }, focus: 'validar', called: true },
  ];
  for (const { name, values, focus, called = false } of cases) {
    test(name, () =>
      withPage(browser, {}, async (form) => {
        await form.set(values);
        await form.page.locator('[name="validar"]').focus();
        await form.page.keyboard.press('Enter');
        assert.equal(form.alertTexts().length, called ? 0 : 1);
        assert.equal((await form.calls()).length, called ? 1 : 0);
        assert.equal((await form.focus()).name, focus);
      }));
  }
});
