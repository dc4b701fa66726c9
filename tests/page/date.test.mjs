// The date test of a granting row on leaving its day, month or year, with the
// clock on 6 July 2002 (so 2011 is the last year accepted).

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { at, useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

const LAST_30 = 'Error:\nEl último día del mes debe ser 30';
const FEBRUARY = 'Error:\nDía incorrecto para este mes';
const MONTH = 'Error:\nEl mes debe estar entre 1 y 12';
const DAY = 'Error:\nEl dia debe estar entre 1 y el último día del mes';
const EARLY = 'Error:\nLa fecha es anterior al 29/08/2001, fecha de inauguración del sistema BancaZEQ en Valdoria.\nPor favor corrija el error colocando una fecha posterior';
const AHEAD = 'Error:\nNo se permiten fechas de autorización con diez o más años de anticipación.\nPor favor escriba correctamente la casilla “año”';
const DAY_NAN = 'Error:\nDía inválido. No se aceptan campos alfanuméricos';
const MONTH_NAN = 'Error:\nMes inválido. No se aceptan campos alfanuméricos';
const YEAR_NAN = 'Error:\nAño inválido. No se aceptan campos alfanuméricos';
const DEFAULT = '6/7/2002';

// typed day/month/year -> the fields afterwards, the hidden date, the alert
// and the field that then has the cursor
const cases = [
  { typed: '5/7/2', fields: '05/07/2002', hidden: '05/07/2002' },
  { typed: '30/4/2002', fields: '30/04/2002', hidden: '30/04/2002' },
  { typed: '31/12/2002', fields: '31/12/2002', hidden: '31/12/2002' },
  { typed: '31/4/2002', fields: '/04/2002', hidden: '', alert: LAST_30, focus: 'dia' },
  { typed: '31/6/2003', fields: '/06/2003', hidden: '', alert: LAST_30, focus: 'dia' },
  { typed: '31/09/2004', fields: '/09/2004', hidden: '', alert: LAST_30, focus: 'dia' },
  { typed: '31/11/5', fields: '/11/2005', hidden: '', alert: LAST_30, focus: 'dia' },
  { typed: '29/2/2004', fields: '29/02/2004', hidden: '29/02/2004' },
  { typed: '29/2/8', fields: '29/02/2008', hidden: '29/02/2008' },
  { typed: '28/2/2003', fields: '28/02/2003', hidden: '28/02/2003' },
  { typed: '29/2/2003', fields: '/02/2003', hidden: '', alert: FEBRUARY, focus: 'dia' },
  { typed: '30/2/2004', fields: '/02/2004', hidden: '', alert: FEBRUARY, focus: 'dia' },
  { typed: '28/8/2001', fields: '28/08/', hidden: '', alert: EARLY, focus: 'anio' },
  { typed: '29/8/2001', fields: '29/08/2001', hidden: '29/08/2001' },
  { typed: '1/1/1', fields: '01/01/', hidden: '', alert: EARLY, focus: 'anio' },
  { typed: '31/12/1999', fields: '31/12/', hidden: '', alert: EARLY, focus: 'anio' },
  // Parts that are numbers but no date text for the engine are still early.
  { typed: '+5/7/2000', fields: '+5/07/', hidden: '', alert: EARLY, focus: 'anio' },
  { typed: '5/7/0x7D', fields: '05/07/', hidden: '', alert: EARLY, focus: 'anio' },
  { typed: '31/12/2011', fields: '31/12/2011', hidden: '31/12/2011' },
  { typed: '1/1/2012', fields: '01/01/', hidden: '', alert: AHEAD, focus: 'anio' },
  { typed: '1/1/999', fields: '01/01/', hidden: '', alert: AHEAD, focus: 'anio' },
  { typed: '1/13/2002', fields: '01//2002', hidden: '', alert: MONTH, focus: 'mes' },
  { typed: '1/0/2002', fields: '01//2002', hidden: '', alert: MONTH, focus: 'mes' },
  // The month is tested before the day.
  { typed: '40/13/2002', fields: '40//2002', hidden: '', alert: MONTH, focus: 'mes' },
  { typed: '0/1/2002', fields: '/01/2002', hidden: '', alert: DAY, focus: 'dia' },
  { typed: '32/1/2002', fields: '/01/2002', hidden: '', alert: DAY, focus: 'dia' },
  // A part that is not a number is emptied; the hidden date keeps its value.
  { typed: 'ab/7/2002', fields: '/7/2002', hidden: DEFAULT, alert: DAY_NAN, focus: 'dia' },
  { typed: '5/x/2002', fields: '5//2002', hidden: DEFAULT, alert: MONTH_NAN, focus: 'mes' },
  { typed: '5/7/20a2', fields: '5/7/', hidden: DEFAULT, alert: YEAR_NAN, focus: 'anio' },
  { typed: 'a/b/c', fields: '/b/c', hidden: DEFAULT, alert: DAY_NAN, focus: 'dia' },
  // An incomplete date is neither completed nor taken.
  { typed: '/7/2002', fields: '/7/2002', hidden: DEFAULT },
  { typed: '5/7/', fields: '5/7/', hidden: DEFAULT },
];

describe('row date', () => {
  for (const { typed, fields, hidden, alert, focus } of cases) {
    test(`${typed} -> ${fields}, hidden "${hidden}"${alert ? `, ${alert.split('\n')[1]}` : ''}`, () =>
      withPage(browser, {}, async (form) => {
        const [dia5, mes5, anio5] = typed.split('/');
        await form.set({ dia5, mes5, anio5 });
        await form.leave('mes5');
        const v = await form.values('dia5', 'mes5', 'anio5', 'c5', 'c7', 'c9');
        assert.equal([v.dia5, v.mes5, v.anio5].join('/'), fields);
        assert.equal(v.c5, hidden);
        assert.deepEqual(form.alertTexts(), alert ? [alert] : []);
        if (focus) assert.equal((await form.focus()).name, `${focus}5`);
        // The other rows keep their dates.
        assert.deepEqual([v.c7, v.c9], [DEFAULT, DEFAULT]);
      }));
  }

  test('each row tests its own date', () =>
    withPage(browser, {}, async (form) => {
      for (const row of [5, 7, 9]) {
        await form.set({ [`dia${row}`]: '5', [`mes${row}`]: '7', [`anio${row}`]: '2' });
        await form.leave(`dia${row}`);
        assert.equal(await form.value(`c${row}`), '05/07/2002');
        await form.leave(`anio${row}`, '2001');
        assert.deepEqual(form.alertTexts(), [EARLY]);
        assert.equal(await form.value(`c${row}`), '');
        assert.equal((await form.focus()).name, `anio${row}`);
        await form.set({ [`anio${row}`]: '2003' });
        form.clearAlerts();
      }
    }));

  // Century years leap only when divisible by 400. The clock is moved so that
  // each year is in range and only the February test can refuse the day.
  const centuries = [
    { now: '2095-01-10 12:00:00', typed: '29/2/2100', hidden: '', alert: FEBRUARY },
    { now: '2095-01-10 12:00:00', typed: '29/2/2096', hidden: '29/02/2096' },
    { now: '2195-01-10 12:00:00', typed: '28/2/2100', hidden: '28/02/2100' },
    { now: '2395-01-10 12:00:00', typed: '29/2/2400', hidden: '29/02/2400' },
    { now: '2395-01-10 12:00:00', typed: '29/2/2300', hidden: '', alert: FEBRUARY },
  ];
  for (const { now, typed, hidden, alert } of centuries) {
    test(`${typed} with the clock in ${now.slice(0, 4)}${alert ? ' is refused' : ''}`, () =>
      withPage(browser, { time: at(now) }, async (form) => {
        const [dia5, mes5, anio5] = typed.split('/');
        await form.set({ dia5, mes5, anio5 });
        await form.leave('anio5');
        assert.equal(await form.value('c5'), hidden);
        assert.deepEqual(form.alertTexts(), alert ? [alert] : []);
        if (alert) assert.deepEqual(await form.values('dia5', 'anio5'), { dia5: '', anio5 });
      }));
  }

  test('the current year plus nine follows the clock', () =>
    withPage(browser, { time: new Date('2020-03-01T12:00:00-06:00') }, async (form) => {
      await form.set({ dia5: '31', mes5: '12', anio5: '29' });
      await form.leave('dia5');
      assert.equal(await form.value('c5'), '31/12/2029');
      await form.set({ anio5: '30' });
      await form.leave('dia5');
      assert.deepEqual(form.alertTexts(), [AHEAD]);
      assert.equal(await form.value('c5'), '');
    }));
});
