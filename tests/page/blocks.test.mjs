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
  // A wrong taxpayer check digit is told again but does not stop the generation.
  { name: 'taxpayer check digit wrong', values: { c2: '60', c10: '19' }, alerts: [TAXPAYER_ERROR], focus: 'c2', called: true },
];

describe('Generar', () => {
  for (const { name, values, alerts = [], focus, called = false } of cases) {
    test(name, () =>
      withPage(browser, {}, async (form) => {
        await form.set(values);
        await form.generar();
        assert.deepEqual(form.alertTexts(), alerts);
        if (focus) assert.equal((await form.focus()).name, focus);
        assert.equal((await form.calls()).length, called ? 1 : 0);
      }));
  }
});
