// NIT tests on leaving a field: the check digit, the corrections of the
// taxpayer's and the accountants' fields, equality with the taxpayer and
// repeated NITs.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

const TAXPAYER_ERROR = 'Error:\nEl NIT posee un dígito verificador inválido.\nPor favor escríbalo correctamente';
const checkDigitError = (box, row) =>
  `Error:\nEn el cuadro "${box}" el NIT autorizado en el renglon ${row} posee un dígito verificador inválido.\nPor favor escribalo correctamente`;
const sameAsTaxpayer = (box, row) =>
  `Error:\nEn el cuadro "${box}" el NIT autorizado en el renglon ${row} es igual al NIT del usuario que otorga la autorización.\nPor favor corrija el error`;
const REPEATED_B = 'Error:\nEn el cuadro "Otorgo autorización" existen dos NIT repetidos.\nPor favor corrija el error';
const REPEATED_C = 'Error:\nEn el cuadro "Revoco autorización" existen dos NIT repetidos.\nPor favor corrija el error';
const REPEATED_BOTH = 'Error:\nEn los cuadros "Otorgo autorización" y "Revoco autorización" existen dos NIT repetidos.\nPor favor corrija el error';

// After an error the wrong value stays, selected, in its field.
async function assertSelected(form, name) {
  assert.deepEqual(await form.focus(), { name, selected: true });
}

describe('taxpayer NIT (c2)', () => {
  // typed, value afterwards, whether the check digit is refused
  const cases = [
    ['19', '19', false],
    ['27', '27', false],
    ['108', '108', false],
    ['140', '140', false],
    ['6K', '6K', false],
    ['6k', '6K', false],
    ['019', '19', false],
    ['1-9', '19', false],
    [' 0 19', '19', false],
    ['0001234567-9', '12345679', false], // 1*8 + 2*7 + ... + 7*2 = 112, remainder 2, 11 - 2 = 9
    ['', '', false],
    ['0', '', false],
    ['000', '', false],
    ['0-0', '0', true],
    ['5', '5', true],
    ['K', 'K', true],
    ['k', 'K', true],
    ['60', '60', true],
    ['18', '18', true],
    ['1K9', '1K9', true],
  ];
  for (const [typed, after, refused] of cases) {
    test(`"${typed}" becomes "${after}"${refused ? ' and is refused' : ''}`, () =>
      withPage(browser, {}, async (form) => {
        await form.leave('c2', typed);
        assert.equal(await form.value('c2'), after);
        assert.deepEqual(form.alertTexts(), refused ? [TAXPAYER_ERROR] : []);
        if (refused) await assertSelected(form, 'c2');
      }));
  }
});

describe('accountant NIT', () => {
  // In an accountant's field only hyphens go; blanks and leading zeros stay.
  const cases = [
    ['19', '19', false],
    ['6k', '6K', false],
    ['1-9', '19', false],
    [' 019', ' 019', false],
    ['00140', '00140', false],
    ['0', '0', true],
    ['000', '000', true],
    ['0-0', '00', true],
    ['   ', '   ', true],
    ['5', '5', true],
    ['K', 'K', true],
    ['60', '60', true],
    ['1 8', '1 8', false], // a blank counts 0: 1*3 + 0*2 = 3, 11 - 3 = 8
    ['1 9', '1 9', true],
  ];
  for (const [typed, after, refused] of cases) {
    test(`"${typed}" in c4 becomes "${after}"${refused ? ' and is refused' : ''}`, () =>
      withPage(browser, {}, async (form) => {
        await form.leave('c4', typed);
        assert.equal(await form.value('c4'), after);
        assert.deepEqual(form.alertTexts(), refused ? [checkDigitError('Otorgo autorización', 1)] : []);
        if (refused) await assertSelected(form, 'c4');
      }));
  }

  const places = [
    ['c4', 'Otorgo autorización', 1], ['c6', 'Otorgo autorización', 2], ['c8', 'Otorgo autorización', 3],
    ['c10', 'Revoco autorización', 1], ['c11', 'Revoco autorización', 2], ['c12', 'Revoco autorización', 3],
  ];
  test('each field names its box and row', () =>
    withPage(browser, {}, async (form) => {
      await form.set({ c2: '19' });
      for (const [name, box, row] of places) {
        form.clearAlerts();
        await form.leave(name, '60');
        assert.deepEqual(form.alertTexts(), [checkDigitError(box, row)], name);
        await form.set({ [name]: '1-9' });
        form.clearAlerts();
        await form.leave(name);
        assert.deepEqual(form.alertTexts(), [sameAsTaxpayer(box, row)], name);
        await assertSelected(form, name);
        await form.set({ [name]: '' });
      }
    }));
});

describe('accountant equal to the taxpayer', () => {
  const cases = [
    { c2: '19', c4: '1-9', alerts: [sameAsTaxpayer('Otorgo autorización', 1)] },
    { c2: '6K', c4: '6k', alerts: [sameAsTaxpayer('Otorgo autorización', 1)] },
    // Blanks and leading zeros make the accountant's value differ.
    { c2: '19', c4: ' 019', alerts: [] },
    { c2: '19', c4: '019', alerts: [] },
    // The check digit is tested first.
    { c2: '60', c4: '60', alerts: [checkDigitError('Otorgo autorización', 1)] },
    { c2: '', c4: '19', alerts: [] },
  ];
  for (const { c2, c4, alerts } of cases) {
    test(`taxpayer "${c2}", accountant "${c4}"`, () =>
      withPage(browser, {}, async (form) => {
        await form.set({ c2 });
        await form.leave('c4', c4);
        assert.deepEqual(form.alertTexts(), alerts);
      }));
  }
});

describe('repeated NITs', () => {
  const cases = [
    { name: 'two in box B', others: { c6: '19' }, left: ['c4', '19'], alert: REPEATED_B },
    { name: 'two in box C', others: { c10: '27' }, left: ['c12', '2-7'], alert: REPEATED_C },
    { name: 'one in each box', others: { c4: '19' }, left: ['c11', '19'], alert: REPEATED_BOTH },
    { name: 'the last match counts', others: { c6: '19', c10: '19' }, left: ['c4', '19'], alert: REPEATED_BOTH },
    { name: 'the last match in box B', others: { c12: '19', c8: '19' }, left: ['c6', '19'], alert: REPEATED_BOTH },
    { name: 'the last match in box C', others: { c4: '19', c12: '19' }, left: ['c10', '19'], alert: REPEATED_C },
    { name: 'blanks and zeros are ignored', others: { c6: '19' }, left: ['c4', ' 019'], alert: REPEATED_B },
    { name: 'check letter in either case', others: { c11: '6K' }, left: ['c10', '6k'], alert: REPEATED_C },
    { name: 'different NITs', others: { c6: '27', c10: '108' }, left: ['c4', '19'], alert: null },
    { name: 'empty fields match nothing', others: {}, left: ['c4', '19'], alert: null },
  ];
  for (const { name, others, left, alert } of cases) {
    test(name, () =>
      withPage(browser, {}, async (form) => {
        await form.set(others);
        await form.leave(...left);
        assert.deepEqual(form.alertTexts(), alert ? [alert] : []);
        if (alert) await assertSelected(form, left[0]);
      }));
  }
});

// The check digit worked out here from its rule, apart from the page: the body
// is weighed from its right end, the last body character by 2, the one before
// by 3 and so on; a blank weighs as 0. 11 minus the sum's remainder gives the
// digit; 10 is written K and 11 is written 0.
function checkDigit(body) {
  let sum = 0;
  for (let i = body.length - 1, weight = 2; i >= 0; i--, weight++) {
    if (body[i] !== ' ') sum += weight * (body.charCodeAt(i) - 48);
  }
  const v = 11 - (sum % 11);
  return v === 10 ? 'K' : v === 11 ? '0' : String(v);
}

// A small seeded generator (mulberry32), so that every run tries the same NITs.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Random bodies of 1 to 12 digits (no leading zero), each with its right
// check digit and with a wrong one, and, where it fits in the field's 13
// characters, with a blank inside.
function randomNits(seed) {
  const random = seeded(seed);
  const pick = (text) => text[Math.floor(random() * text.length)];
  const nits = [];
  for (let length = 1; length <= 12; length++) {
    for (let n = 0; n < 4; n++) {
      let body = pick('123456789');
      while (body.length < length) body += pick('0123456789');
      const right = checkDigit(body);
      let wrong = right;
      while (wrong === right) wrong = pick('0123456789K');
      // A blank somewhere between the first character and the check digit.
      const at = 1 + Math.floor(random() * body.length);
      const blanked = length < 12 ? (body + right).slice(0, at) + ' ' + (body + right).slice(at) : null;
      nits.push({ body, right, wrong, blanked });
    }
  }
  return nits;
}

describe('check digit against its rule', () => {
  const nits = randomNits(57);
  const rights = nits.map((n) => n.right);
  assert.ok(rights.includes('K') && rights.includes('0'), 'the seed gives no K or no 0 check digit');

  test('taxpayer: right digits pass, wrong ones are refused, blanks inside are dropped', () =>
    withPage(browser, {}, async (form) => {
      for (const { body, right, wrong, blanked } of nits) {
        const cases = [[body + right, body + right, false], [body + wrong, body + wrong, true]];
        if (blanked) cases.push([blanked, body + right, false]);
        for (const [typed, after, refused] of cases) {
          form.clearAlerts();
          await form.leave('c2', typed);
          assert.equal(await form.value('c2'), after, `"${typed}"`);
          assert.deepEqual(form.alertTexts(), refused ? [TAXPAYER_ERROR] : [], `"${typed}"`);
        }
      }
    }));

  test('accountant: blanks inside stay and weigh as zeros', () =>
    withPage(browser, {}, async (form) => {
      for (const { body, right, wrong, blanked } of nits) {
        const typings = [body + right, body + wrong];
        if (blanked) {
          // The blank shifts the weights of the characters before it.
          const spaced = blanked.slice(0, -1);
          typings.push(blanked, spaced + checkDigit(spaced));
        }
        for (const typed of typings) {
          const refused = typed.at(-1) !== checkDigit(typed.slice(0, -1));
          form.clearAlerts();
          await form.leave('c4', typed);
          assert.equal(await form.value('c4'), typed);
          assert.deepEqual(form.alertTexts(), refused ? [checkDigitError('Otorgo autorización', 1)] : [], `"${typed}"`);
        }
      }
    }));
});

// The NITs of the README's examples (the folders ~/NIT/57/ and the files
// ZEQ-NIT0057...) are ones the form takes.
describe("README's example NITs", () => {
  const readme = readFileSync(new URL('../../README.md', import.meta.url), 'utf8');
  const nits = new Set();
  for (const match of readme.matchAll(/~\/([0-9K]+)\/57\/ZEQ-(?:([0-9K]+)0057\d{12})?/g)) {
    nits.add(match[1]);
    if (match[2]) assert.equal(match[2], match[1], `${match[0]} names another NIT`);
  }
  test('there are examples', () => assert.ok(nits.size > 0));
  for (const nit of nits) {
    test(`${nit} is taken`, () =>
      withPage(browser, {}, async (form) => {
        await form.leave('c2', nit);
        assert.deepEqual(form.alertTexts(), []);
        assert.equal(await form.value('c2'), nit);
      }));
  }
});
