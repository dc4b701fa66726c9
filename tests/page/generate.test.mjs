// Generation: the declaration document byte for byte, the form number, the
// page snapshot and the call to the program.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { at, useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

function declaration({ serial, nit, day, name, casillas }) {
  const [dd, mm, yyyy] = day.split('/');
  return ` <FORMULARIO NUMERO="${serial}"> ` +
    ' <SOURCE>ZEVIDOVU</SOURCE> ' +
    ' <REALSOURCE>DERORORIVAV</REALSOURCE> ' +
    ' <VERSION>2.0</VERSION> ' +
    ' <CODIGO_FORMULARIO>8</CODIGO_FORMULARIO> ' +
    ' <NUMERO_VERSION>1</NUMERO_VERSION> ' +
    ' <ID_CAMBIO>1.0</ID_CAMBIO> ' +
    ` <NIT>${nit}</NIT> ` +
    ` <PERIODO_DESDE>${yyyy}${mm}${dd}</PERIODO_DESDE> ` +
    ` <PERIODO_HASTA>${yyyy}${mm}${dd}</PERIODO_HASTA> ` +
    ' <ANEXOS>0</ANEXOS> ' +
    ` <NOMBRE><![CDATA[${name}]]></NOMBRE> ` +
    ' <DIRECCION></DIRECCION> ' +
    ' <CONTADOR>0</CONTADOR> ' +
    ' <CASILLAS> ' +
    casillas.map((v, i) => ` <CASILLA ID="${i + 4}">${v}</CASILLA> `).join('') +
    `<CASILLA ID="FECPRE">${day}</CASILLA>` +
    '<CASILLA ID="LUGPRE">----------</CASILLA>' +
    ' </CASILLAS> ' +
    ' <MONTO>0</MONTO> ' +
    ' </FORMULARIO> ';
}

const cases = [
  {
    name: 'accents, a row without NIT, default dates',
    load: '2002-07-06 09:05:03', random: 0.07, press: '2002-07-06 09:30:00',
    typing: [['c2', '140'], ['c3', 'José Pérez Núñez, S.A.'], ['c4', '19'], ['c10', '2-7']],
    alerts: [],
    expected: {
      serial: '09050307', nit: '140', day: '06/07/2002', name: 'José Pérez Núñez, S.A.',
      casillas: ['19', '6/7/2002', '0', '6/7/2002', '0', '6/7/2002', '27', '0', '0'],
    },
    number: '1400057020709050307',
  },
  {
    name: 'typed dates, a failed date, blanks and zeros kept in an accountant NIT',
    load: '2003-12-25 23:59:59', random: 0.999, press: '2004-01-02 08:00:00',
    typing: [['c2', '0 0-1-9'], ['c6', '6k'], ['dia7', '5'], ['mes7', '1'], ['anio7', '4'],
      ['dia9', '31'], ['mes9', '4'], ['anio9', '2003'], ['c11', '108'], ['c12', ' 0140']],
    alerts: ['Error:\nEl último día del mes debe ser 30'],
    expected: {
      serial: '23595999', nit: '19', day: '02/01/2004', name: '',
      casillas: ['0', '25/12/2003', '6K', '05/01/2004', '0', '0', '0', '108', ' 0140'],
    },
    number: '190057040123595999',
  },
];

describe('declaration document and form number', () => {
  for (const c of cases) {
    test(c.name, () =>
      withPage(browser, { time: at(c.load), random: c.random }, async (form) => {
        for (const [name, value] of c.typing) await form.leave(name, value);
        assert.deepEqual(form.alertTexts(), c.alerts);
        await form.page.clock.setFixedTime(at(c.press));
        await form.generar();
        assert.deepEqual(form.alertTexts(), c.alerts);
        const calls = await form.calls();
        assert.equal(calls.length, 1);
        const [xml, number, html, nit] = calls[0];
        for (const arg of calls[0]) assert.equal(arg.type, 'string');
        assert.equal(xml.value, declaration(c.expected));
        assert.equal(number.value, c.number);
        assert.equal(nit.value, c.expected.nit);
        assert.ok(html.value.includes(c.expected.serial));
      }));
  }

  test('a second press keeps the serial and takes the new day', () =>
    withPage(browser, { time: at('2002-07-06 09:05:03'), random: 0.07 }, async (form) => {
      await form.set({ c2: '140', c10: '19' });
      await form.generar();
      await form.page.clock.setFixedTime(at('2002-08-01 10:00:00'));
      await form.set({ c3: 'Otra' });
      await form.generar();
      const [first, second] = (await form.calls()).map((args) => args.map((a) => a.value));
      const numero = (xml) => xml.match(/NUMERO="(\d+)"/)[1];
      assert.equal(numero(first[0]), '09050307');
      assert.equal(numero(second[0]), '09050307');
      assert.equal(first[1], '1400057020709050307');
      assert.equal(second[1], '1400057020809050307');
      assert.ok(second[0].includes('<CASILLA ID="FECPRE">01/08/2002</CASILLA>'));
      assert.ok(second[0].includes('<![CDATA[Otra]]>'));
    }));
});

test('the snapshot carries typed values and every field disabled; the page stays editable', () =>
  withPage(browser, { time: at('2002-07-06 09:05:03'), random: 0.07 }, async (form) => {
    const typed = { c2: '140', c3: 'Ana "la" <Contadora> & Cía', c4: '19', c10: '27', c12: '108' };
    for (const [name, value] of Object.entries(typed)) await form.leave(name, value);
    await form.set({ dia7: '5', mes7: '1', anio7: '2003' });
    await form.leave('dia7');
    await form.generar();
    assert.deepEqual(form.alertTexts(), []);
    const html = (await form.calls())[0][2].value;

    const snapshot = await form.page.evaluate((markup) => {
      const doc = new DOMParser().parseFromString(`<body>${markup}</body>`, 'text/html');
      return {
        fields: Array.from(doc.querySelectorAll('input'), (e) => [e.name, e.hasAttribute('disabled'), e.getAttribute('value')]),
        scripts: doc.querySelectorAll('script').length,
        styles: doc.querySelectorAll('style').length,
        header: (() => {
          const cell = doc.querySelector('[name="c1"]').parentElement;
          cell.querySelectorAll('script').forEach((e) => e.remove());
          return cell.textContent.trim();
        })(),
      };
    }, html);
    const expected = {
      c1: '09050307', c2: '140', c3: typed.c3, c4: '19', dia5: '06', mes5: '07', anio5: '2002', c5: '6/7/2002',
      c6: '', dia7: '05', mes7: '01', anio7: '2003', c7: '05/01/2003', c8: '', dia9: '06', mes9: '07',
      anio9: '2002', c9: '6/7/2002', c10: '27', c11: '', c12: '108', validar: '    Generar   ',
    };
    assert.deepEqual(snapshot.fields, Object.entries(expected).map(([name, value]) => [name, true, value]));
    assert.equal(snapshot.scripts, 1);
    assert.equal(snapshot.styles, 0);
    assert.equal(snapshot.header, '09050307');

    const live = await form.page.evaluate(() => Array.from(document.C.elements).filter((e) => e.disabled).length);
    assert.equal(live, 0);
    assert.equal(await form.value('c3'), typed.c3);

    // Shown by itself, as the viewable copy shows it, the header's script adds nothing.
    const copy = await form.page.context().newPage();
    try {
      await copy.setContent(`<!DOCTYPE html><html><body>${html}</body></html>`);
      const shown = await copy.evaluate(() => document.C.c1.parentElement.innerText.trim());
      assert.equal(shown, '09050307');
    } finally {
      await copy.close();
    }
  }));

describe('hostile values keep the document well-formed', () => {
  // A NIT holds digits and K only once its check passes; the name and the
  // hidden dates carry any text.
  const cases = [
    { c3: 'a]]>b<c&d', c5: '<x>&y', c9: '1&2' },
    { c3: ']]>', c5: '&amp;', c9: '</CASILLA>' },
    { c3: 'x]]]]>>]]>', c5: '<![CDATA[', c9: '19' },
  ];
  for (const values of cases) {
    test(JSON.stringify(values), () =>
      withPage(browser, {}, async (form) => {
        await form.set({ c2: '140', c4: '19', ...values });
        await form.generar();
        const xml = (await form.calls())[0][0].value;
        const parsed = await form.page.evaluate((text) => {
          const doc = new DOMParser().parseFromString(text, 'application/xml');
          if (doc.querySelector('parsererror')) return { error: doc.querySelector('parsererror').textContent };
          const casilla = (id) => doc.querySelector(`CASILLA[ID="${id}"]`).textContent;
          return {
            nit: doc.querySelector('NIT').textContent,
            nombre: doc.querySelector('NOMBRE').textContent,
            c5: casilla('5'),
            c9: casilla('9'),
          };
        }, xml);
        assert.deepEqual(parsed, { nit: '140', nombre: values.c3, c5: values.c5, c9: values.c9 });
      }));
  }
});

test('the fields are disabled one by one in form order, the button last, and enabled again in that order', () =>
  withPage(browser, {}, async (form) => {
    await form.set({ c2: '140', c10: '19' });
    // Every change of a disabled attribute, in the order it happened.
    await form.page.evaluate(() => {
      window.__changes = [];
      new MutationObserver((records) => {
        for (const r of records) window.__changes.push(`${r.oldValue === null ? '+' : '-'}${r.target.name}`);
      }).observe(document.C, { subtree: true, attributeFilter: ['disabled'], attributeOldValue: true });
    });
    await form.generar();
    assert.equal((await form.calls()).length, 1);
    const changes = await form.page.evaluate(() => window.__changes);
    const order = ['c1', 'c2', 'c3', 'c4', 'dia5', 'mes5', 'anio5', 'c5', 'c6', 'dia7', 'mes7', 'anio7', 'c7',
      'c8', 'dia9', 'mes9', 'anio9', 'c9', 'c10', 'c11', 'c12', 'validar'];
    assert.deepEqual(changes, [...order.map((n) => `+${n}`), ...order.map((n) => `-${n}`)]);
  }));
