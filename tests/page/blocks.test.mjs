// The rules of "Generar": at most one alert per press, in their order, and no
// call to the program unless they all pass.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

const REQUIRED = 'Error:\nDebe terminar de llenar los datos requeridos del Bloque Identificación del Contribuyente';
const NO_NIT = 'Error:\nEn el cuadro "Otorgo autorización" y en el cuadro "Revoco autorización" todos los NIT están vacíos.\nPor favor corrija el error ingresando al menos un NIT';
const missing = (part) =>
  `Error:\nDebe terminar de completar el ${part} de la fecha desde la cual otorga la autorización.\nPor favor corrija el error`;
const TAXPAYER_ERROR = 'Error:\nEl NIT posee un dígito verificador inválido.\nPor favor escríbalo correctamente';
const digit = (box, row) =>
  `Error:\nEn el cuadro "${box}" el NIT autorizado en el renglon ${row} posee un dígito verificador inválido.\nPor favor escribalo correctamente`;
const GRANT = 'Otorgo autorización';
const REVOKE = 'Revoco autorización';

// values set before the press -> the alerts, the focused field, whether the
// program is called
const cases = [
  { name: 'taxpayer NIT empty', values: {}, alerts: [REQUIRED] },
  { name: 'taxpayer NIT empty comes before everything else', values: { c3: 'Ana', c4: '19', dia5: '' }, alerts: [REQUIRED] },
  { name: 'no accountant NIT, default dates', values: { c2: '140' }, alerts: [NO_NIT] },
  { name: 'no accountant NIT, no dates left', values: { c2: '140', c5: '', c7: '', c9: '' }, alerts: [NO_NIT] },
  { name: 'box C alone is enough', values: { c2: '140', c10: '19' }, called: true },
  { name: 'box C alone with no dates at all', values: { c2: '140', c12: '19', c5: '', c7: '', c9: '', dia5: '', mes7: '', anio9: '' }, called: true },
  { name: 'a granting row without its day', values: { c2: '140', c4: '19', dia5: '' }, alerts: [missing('día')], focus: 'dia5' },
  { name: 'a granting row without its month', values: { c2: '140', c6: '19', mes7: '', anio7: '' }, alerts: [missing('mes')], focus: 'mes7' },
  { name: 'a granting row without its year', values: { c2: '140', c8: '19', anio9: '' }, alerts: [missing('año')], focus: 'anio9' },
  { name: 'rows are checked in order', values: { c2: '140', c4: '19', c8: '27', anio5: '', dia9: '' }, alerts: [missing('año')], focus: 'anio5' },
  // Only the visible fields count: an emptied hidden date passes.
  { name: 'hidden date empty, visible parts present', values: { c2: '140', c4: '19', c5: '' }, called: true },
  { name: 'an empty row may lack its date', values: { c2: '140', c6: '19', dia5: '', mes9: '' }, called: true },
  // No NIT with a wrong check digit reaches a declaration: the first one, in
  // the form's order, is told, selected, and nothing is generated.
  { name: 'taxpayer check digit wrong', values: { c2: '60', c10: '19' }, alerts: [TAXPAYER_ERROR], focus: 'c2', selected: true },
  { name: 'taxpayer first', values: { c2: '60', c4: '18' }, alerts: [TAXPAYER_ERROR], focus: 'c2', selected: true },
  { name: 'granted NIT wrong', values: { c2: '140', c4: '18' }, alerts: [digit(GRANT, 1)], focus: 'c4', selected: true },
  { name: 'rows in order', values: { c2: '140', c4: '19', c6: '6-K', c8: '28', c10: '18' }, alerts: [digit(GRANT, 3)], focus: 'c8', selected: true },
  { name: 'revoked NIT wrong', values: { c2: '140', c10: '19', c12: '1-8' }, alerts: [digit(REVOKE, 3)], focus: 'c12', selected: true },
  { name: 'hyphens dropped, K in any case', values: { c2: '14-0', c6: '6-k' }, called: true, after: { c2: '140', c6: '6K' } },
];

describe('Generar', () => {
  for (const { name, values, alerts = [], focus, selected, called = false, after } of cases) {
    test(name, () =>
      withPage(browser, {}, async (form) => {
        await form.set(values);
        await form.generar();
        assert.deepEqual(form.alertTexts(), alerts);
        if (focus) assert.equal((await form.focus()).name, focus);
        if (selected) {
          const whole = await form.page.evaluate(() => {
            const f = document.activeElement;
            return f.value.length > 0 && f.selectionStart === 0 && f.selectionEnd === f.value.length;
          });
          assert.ok(whole, 'the whole NIT is selected');
        }
        assert.equal((await form.calls()).length, called ? 1 : 0);
        if (after) {
          const values = await form.page.evaluate((names) =>
            Object.fromEntries(names.map((n) => [n, document.C[n].value])), Object.keys(after));
          assert.deepEqual(values, after);
        }
      }));
  }
});
