// Loading: the built bytes, the serial in the header, default dates, texts,
// fields and tooltips.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { at, pageBytes, useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

describe('built page', () => {
  test('is Windows-1252 with CRLF line ends', () => {
    const bytes = pageBytes();
    for (let i = 0; i < bytes.length; i++) {
      if (bytes[i] === 0x0a) assert.equal(bytes[i - 1], 0x0d, `lone line feed at byte ${i}`);
    }
    // "casilla “año”" : typographic quotes 0x93 and 0x94, ñ as 0xF1.
    const sought = Buffer.from([0x63, 0x61, 0x73, 0x69, 0x6c, 0x6c, 0x61, 0x20, 0x93, 0x61, 0xf1, 0x6f, 0x94]);
    assert.ok(bytes.includes(sought));
    assert.ok(!bytes.includes(Buffer.from([0xc3])), 'UTF-8 lead byte left in the page');
  });
});

describe('form serial', () => {
  const cases = [
    { time: '2002-07-06 09:05:03', random: 0.07, serial: '09050307' },
    { time: '2003-12-31 23:59:59', random: 0.999, serial: '23595999' },
    { time: '2002-01-01 00:00:00', random: 0, serial: '00000000' },
    { time: '2002-01-01 13:40:10', random: 0.5, serial: '13401050' },
  ];
  for (const { time, random, serial } of cases) {
    test(`${time} with random ${random} gives ${serial}, shown alone in the header`, () =>
      withPage(browser, { time: at(time), random }, async (form) => {
        assert.equal(await form.value('c1'), serial);
        const shown = await form.page.evaluate(() => document.C.c1.parentElement.innerText);
        assert.equal(shown.trim(), serial);
        // Later calls keep the serial, whatever the clock and chance say.
        await form.page.clock.setFixedTime(at('2004-02-02 11:11:11'));
        await form.page.evaluate(() => { Math.random = () => 0.42; numera_formulario(); });
        assert.equal(await form.value('c1'), serial);
        assert.deepEqual(form.alertTexts(), []);
      }));
  }
});

describe('default dates', () => {
  const cases = [
    { time: '2002-07-06 09:05:03', visible: ['06', '07', '2002'], hidden: '6/7/2002' },
    { time: '2003-12-25 00:00:01', visible: ['25', '12', '2003'], hidden: '25/12/2003' },
    // Late in the evening the local day, not the UTC one, counts.
    { time: '2002-02-28 23:30:00', visible: ['28', '02', '2002'], hidden: '28/2/2002' },
  ];
  for (const { time, visible, hidden } of cases) {
    test(`on ${time} every granting row shows ${visible.join('/')} and holds ${hidden}`, () =>
      withPage(browser, { time: at(time) }, async (form) => {
        for (const row of [5, 7, 9]) {
          const v = await form.values(`dia${row}`, `mes${row}`, `anio${row}`, `c${row}`);
          assert.deepEqual([v[`dia${row}`], v[`mes${row}`], v[`anio${row}`]], visible);
          assert.equal(v[`c${row}`], hidden);
        }
      }));
  }
});

describe('rellenafecha', () => {
  const cases = [
    [['5', '7', '2'], ['05', '07', '2002']],
    [['12', '11', '12'], ['12', '11', '2012']],
    [['1', '1', '999'], ['01', '01', '2999']],
    [['31', '12', '2030'], ['31', '12', '2030']],
    [['', '', ''], ['', '', '']],
  ];
  for (const [typed, completed] of cases) {
    test(`${typed.join('/')} becomes ${completed.join('/')}`, () =>
      withPage(browser, {}, async (form) => {
        await form.set({ dia5: typed[0], mes5: typed[1], anio5: typed[2], c5: 'x' });
        await form.page.evaluate(() => rellenafecha(document.C.dia5, document.C.mes5, document.C.anio5));
        const v = await form.values('dia5', 'mes5', 'anio5', 'c5');
        assert.deepEqual([v.dia5, v.mes5, v.anio5], completed);
        assert.equal(v.c5, 'x');
      }));
  }
});

test('texts, fields and tooltips', () =>
  withPage(browser, {}, async (form) => {
    const { page } = form;
    assert.equal(await page.title(), 'Zedovazive ZEQ-No. 57');
    const text = await page.evaluate(() => document.body.innerText.replace(/\s+/g, ' '));
    for (const piece of [
      'ZEQ Oficina Valdoriana de Recaudación',
      'Zedovazive para otorgar y/o revocar AUTORIZACIONES A CONTADORES',
      'ZEQ-57 Release 1.0',
      'NIT del contribuyente',
      'Nombre o razón social del contribuyente',
      'A) DECLARACIÓN DEL CONTRIBUYENTE',
      '1) Hago uso de los mecanismos establecidos en la Resolución del Director General de Recaudación número 62-2002 para otorgar y/o revocar autorización a Perito Contador y/o Contador Público (en adelante denominado "Contador"), para presentar ante la Oficina Valdoriana de Recaudación, en forma electrónica o en medios distintos al papel, las declaraciones,declaraciones juradas, estados financieros, anexos y toda otra información que yo, como sujeto pasivo, esté obligado a proporcionar conforme la ley.',
      '2) Asumo la responsabilidad absoluta por las presentaciones efectuadas por el Contador, utilizando mi Número de Identificación Tributaria (NIT), durante el plazo en que esté vigente la autorización por mí otorgada.',
      'B) CONTRIBUYENTE AUTORIZA A CONTADOR',
      'A partir de las 12:00 am de la fecha indicada en cada caso, autorizo a los siguientes contadores:',
      'NIT del Contador Fecha desde la cual otorgo la autorización',
      'C) CONTRIBUYENTE REVOCA AUTORIZACION',
      'A partir del momento de presentación de este formulario revoco la autorización a los siguientes contadores:',
      'D) DECLARACIÓN SOBRE LOS ACUSES DE RECIBO',
      'La Oficina Valdoriana de Recaudación enviará a la dirección de correo electrónico del contribuyente y a la dirección de correo electrónico del Contador, el acuse de recibo correspondiente a cada presentación efectuada por el Contador.',
      'Para que esto ocurra, el Contador debe poseer una autorización vigente de parte del contribuyente y debe estar registrado en la ZEQ como Contador.',
    ]) {
      assert.ok(text.includes(piece), `missing: ${piece}`);
    }
    const days = await page.evaluate(() => document.C.dia5.closest('table').rows[1].cells[1].textContent);
    assert.equal(days, 'Día' + '\u00a0'.repeat(7) + 'Mes' + '\u00a0'.repeat(9) + 'Año' + '\u00a0'.repeat(3));

    const fields = await page.evaluate(() => Array.from(document.C.elements, (e) => [
      e.name, e.type, e.getAttribute('size'), e.getAttribute('maxlength'), e.title,
    ]));
    const nit = 'NIT del Contador';
    const date = 'Fecha desde la cual otorga la autorización';
    const dateFields = (n) => [
      [`dia${n}`, 'text', '1', '2', ''], [`mes${n}`, 'text', '1', '2', ''], [`anio${n}`, 'text', '4', '4', ''],
      [`c${n}`, 'hidden', null, null, date]];
    assert.deepEqual(fields, [
      ['c1', 'hidden', null, null, ''],
      ['c2', 'text', '22', '13', 'Número de Identificación Tributaria (NIT)'],
      ['c3', 'text', '70', null, 'Nombre o razón social del contribuyente'],
      ['c4', 'text', '22', '13', nit], ...dateFields(5),
      ['c6', 'text', '22', '13', nit], ...dateFields(7),
      ['c8', 'text', '22', '13', nit], ...dateFields(9),
      ['c10', 'text', '22', '13', nit],
      ['c11', 'text', '22', '13', nit],
      ['c12', 'text', '22', '13', nit],
      ['validar', 'button', null, null, ''],
    ]);
    assert.equal(await form.value('validar'), '    Generar   ');
    assert.deepEqual(form.alertTexts(), []);
  }));

test('document order, style sheet rules in order, fields\' inline styles and events', () =>
  withPage(browser, {}, async (form) => {
    const { page } = form;
    const order = await page.evaluate(() => ({
      head: Array.from(document.head.children, (e) => e.tagName),
      blocks: Array.from(document.head.querySelectorAll('script'),
        (s) => Array.from(s.textContent.matchAll(/^function (\w+)/gm), (m) => m[1])),
      bodyScripts: document.body.querySelectorAll('script').length,
      onload: document.body.getAttribute('onload'),
      form: [document.C.getAttribute('method'), document.C.hasAttribute('action')],
    }));
    assert.deepEqual(order.head, ['META', 'STYLE', 'SCRIPT', 'SCRIPT', 'TITLE', 'SCRIPT']);
    for (const name of ['deshabilitacasillas', 'habilitacasillas']) assert.ok(order.blocks[0].includes(name), name);
    for (const name of ['miliseg', 'Anio', 'numera_formulario', 'genera', 'validaarchivo']) {
      assert.ok(order.blocks[1].includes(name), name);
    }
    for (const name of ['atributos', 'atributobloque', 'inicial', 'fechasdefault', 'rellenafecha', 'nitvalido',
      'fecha', 'revisabloques', 'fechacompleta']) {
      assert.ok(order.blocks[2].includes(name), name);
    }
    assert.equal(order.bodyScripts, 1);
    assert.equal(order.onload, 'inicial(); numera_formulario();');
    assert.deepEqual(order.form, ['post', false]);

    // After the form's own rules come those for a narrow screen only.
    const narrow = await page.evaluate(() => Array.from(document.styleSheets[0].cssRules)
      .filter((r) => r instanceof CSSMediaRule).map((r) => r.media.mediaText));
    assert.deepEqual(narrow, ['screen and (max-width: 860px)', 'screen and (max-width: 400px)']);
    const rules = await page.evaluate(() => Array.from(document.styleSheets[0].cssRules)
      .filter((r) => r instanceof CSSStyleRule).map((r) => [
      r.selectorText,
      ...['backgroundColor', 'fontFamily', 'fontSize', 'textAlign', 'width'].map((p) => r.style[p]).filter(Boolean),
    ]));
    const blue = 'rgb(163, 201, 255)';
    const cream = 'rgb(255, 255, 220)';
    assert.deepEqual(rules, [
      ['td.fondo', blue], ['p', 'Verdana', '10px', 'center'], ['td.izq', 'left'], ['td.der', 'right'],
      ['td.fondoder', blue, 'right'], ['p.izq', 'Verdana', '10px', 'left'], ['td.particular', 'Verdana'],
      ['td', cream, 'Verdana', '8pt', 'center'], ['table', 'Verdana', '100%'], ['input.lectura', cream],
      ['input.resaltado', cream, 'Verdana', '13pt'], ['body', 'Verdana'], ['td.fondoizq', blue, 'left'],
      ['div', 'Verdana', '8pt'],
    ]);

    const fields = await page.evaluate(() => Array.from(document.C.elements, (e) => [
      e.name, e.style.cssText, e.getAttribute('onblur') ?? e.getAttribute('onclick'),
    ]));
    const nit = (name, box, row) => [name, 'font-weight: bold; text-align: center;', `nitsinguion(document.C.${name}, '${box}', ${row})`];
    const date = (n) => {
      const handler = `validacionesfecha(document.C.dia${n}, document.C.mes${n}, document.C.anio${n}, document.C.c${n})`;
      return [[`dia${n}`, 'font-weight: bold;', handler], [`mes${n}`, 'font-weight: bold;', handler],
        [`anio${n}`, 'font-weight: bold;', handler], [`c${n}`, '', null]];
    };
    assert.deepEqual(fields, [
      ['c1', '', null],
      ['c2', 'text-align: center;', 'nitsinguion2()'],
      ['c3', 'text-align: center;', null],
      nit('c4', 'Otorgo autorización', 1), ...date(5),
      nit('c6', 'Otorgo autorización', 2), ...date(7),
      nit('c8', 'Otorgo autorización', 3), ...date(9),
      nit('c10', 'Revoco autorización', 1), nit('c11', 'Revoco autorización', 2), nit('c12', 'Revoco autorización', 3),
      ['validar', 'height: 40px; font-family: Verdana; font-size: medium;', 'if (revisabloques()) validaarchivo() '],
    ]);
    // The taxpayer's name sits inside a bold font of size 3.
    assert.ok(await page.evaluate(() => document.C.c3.closest('font[size="3"]')?.parentElement.tagName === 'B'));
  }));

test('boxes, bands and column widths', () =>
  withPage(browser, {}, async (form) => {
    // Each table as its attributes and, row by row, its cells' attributes
    // (class, width, height, colspan, rowspan, valign; absent ones left out).
    const tables = await form.page.evaluate(() => {
      const attrs = (e, names) => Object.fromEntries(names.filter((n) => e.hasAttribute(n)).map((n) => [n, e.getAttribute(n)]));
      const layout = (table) => ({
        table: attrs(table, ['cellpadding', 'border', 'width']),
        rows: Array.from(table.rows, (row) => Array.from(row.cells, (cell) => {
          const a = attrs(cell, ['class', 'width', 'height', 'colspan', 'rowspan', 'valign']);
          // A band holds a non-breaking space and nothing else.
          if (a.class === 'fondo') a.band = cell.innerHTML === '&nbsp;';
          return a;
        })),
      });
      const boxes = document.C.querySelectorAll(':scope > table');
      return {
        anchor: boxes[0].previousElementSibling.outerHTML,
        boxes: Array.from(boxes, layout),
        inner: Array.from(document.C.querySelectorAll('table table'), layout),
      };
    });
    const box = { cellpadding: '1', border: '2', width: '100%' };
    const inner = { cellpadding: '1', border: '0', width: '100%' };
    const wideBand = [{ class: 'fondo', width: '100%', height: '25%', colspan: '4', band: true }];
    const band = [{ class: 'fondo', width: '100%', band: true }];
    const text = { class: 'izq', width: '100%' };
    assert.equal(tables.anchor, '<a name="Identificacion"></a>');
    assert.deepEqual(tables.boxes, [
      { table: box, rows: [
        [{ class: 'particular', width: '23%', rowspan: '2' },
          { class: 'particular', width: '53%', rowspan: '2', valign: 'middle' },
          { width: '24%', colspan: '2', valign: 'middle' }],
        [{ class: 'particular', width: '24%', colspan: '2', valign: 'middle' }],
        wideBand] },
      { table: box, rows: [[{ class: 'particular', width: '30%' }, { class: 'particular', width: '70%' }], wideBand] },
      { table: box, rows: [[text], band] },
      { table: box, rows: [[{ class: 'izq' }], band] },
      { table: box, rows: [[{ class: 'izq' }], band] },
      // Box D has no band.
      { table: box, rows: [[text]] },
    ]);
    const plain = (n) => Array(n).fill({});
    const widths = (...w) => w.map((width) => ({ width }));
    // Each granting row's date cell is marked, for the narrow-screen rules.
    const granting = [{}, {}, {}, { class: 'fecha' }, {}];
    assert.deepEqual(tables.inner, [
      { table: inner, rows: [widths('25%', '2%', '24%', '24%', '25%'),
        [{ colspan: '3', width: '51%' }, {}, {}], granting, granting, granting] },
      { table: inner, rows: [widths('37%', '2%', '24%', '37%'), plain(4), plain(4), plain(4)] },
    ]);
  }));
