// The form on a narrow screen, as a zoomed-in page is: it needs no sideways
// scrolling and each date keeps its day, month and year on one line; on a
// wide screen it looks exactly as without the narrow-screen rules.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useBrowser, withPage } from './harness.mjs';

const browser = useBrowser();

// How far the form reaches past the window, and the rows of each date's parts.
function layout(page) {
  return page.evaluate(() => {
    const root = document.scrollingElement;
    const dates = {};
    for (const row of [5, 7, 9])
      dates[row] = ['dia', 'mes', 'anio'].map((part) => document.C[part + row].getBoundingClientRect().top);
    return { overflow: root.scrollWidth - root.clientWidth, dates };
  });
}

describe('narrow screen', () => {
  // A 1280-pixel window at 400 %, 300 %, 200 %, 175 % and 150 %, and a
  // small window.
  for (const width of [320, 427, 640, 731, 853, 500]) {
    test(`${width} CSS pixels wide: no sideways scrolling, dates on one line`, () =>
      withPage(browser, {}, async (form) => {
        await form.page.setViewportSize({ width, height: 600 });
        const { overflow, dates } = await layout(form.page);
        assert.ok(overflow <= 0, `the form is ${overflow} pixels wider than the window`);
        for (const [row, tops] of Object.entries(dates))
          assert.deepEqual(tops, [tops[0], tops[0], tops[0]], `the date of row ${row} is split`);
      }));
  }

  // The narrow-screen rules change nothing where the form fits as it is.
  for (const width of [1024, 1280]) {
    test(`${width} CSS pixels wide: the same pixels without the narrow-screen rules`, () =>
      withPage(browser, {}, async (form) => {
        const page = form.page;
        await page.setViewportSize({ width, height: 1400 });
        const shown = await page.screenshot({ fullPage: true });
        const removed = await page.evaluate(() => {
          let count = 0;
          for (const sheet of document.styleSheets) {
            for (let i = sheet.cssRules.length - 1; i >= 0; i--) {
              if (sheet.cssRules[i] instanceof CSSMediaRule) {
                sheet.deleteRule(i);
                count++;
              }
            }
          }
          return count;
        });
        assert.ok(removed > 0, 'no narrow-screen rules found');
        assert.ok(shown.equals(await page.screenshot({ fullPage: true })), 'the page looks different');
      }));
  }
});
