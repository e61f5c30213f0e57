// The demo portal's calendars and week view in headless Chromium: a day
// opened from the month calendar, a Japanese text with a line break typed
// and saved, then seen in the week view, as the day's tooltip and on disk.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { today, useDemoPage } from './demo_page.mjs';

const FIRST_LINE = '日本語の日記';
const SECOND_LINE = '二行目 <b>&amp;';

describe('calendar and week view in Chromium', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;
  const { y, m, d } = today();
  const dayQuery = `year=${y}&month=${m}&day=${d}`;

  before(() => ({ server, page } = demo));

  test('the month calendars and the week view are on the demo page', async () => {
    const calendars = await page.locator(`a[href="./index.html?system=Cale&mode=edit&view=2&${dayQuery}"]`).count();
    assert.equal(calendars, 2, 'today should be linked in both month calendars');
    const weekRow = await page.locator(`a[href="./index.html?system=Week&mode=edit&${dayQuery}"]`).count();
    assert.equal(weekRow, 1, 'the week view should start with today');
  });

  test('a day opened from the calendar is saved and shown in the week view and the tooltip', async () => {
    await page.locator(`a[href="./index.html?system=Cale&mode=edit&view=2&${dayQuery}"]`).first().click();
    await page.waitForLoadState('load');
    assert.equal(await page.evaluate(() => document.characterSet), 'Shift_JIS');
    const heading = await page.locator('h1').last().textContent();
    assert.match(heading, new RegExp(`^${y}年　${String(m).padStart(2, '0')}月　${String(d).padStart(2, '0')}日\\(\\w{3}\\)$`));

    const area = page.locator('textarea[name=comment]');
    assert.equal(await area.inputValue(), '');
    await area.click();
    await page.keyboard.type(FIRST_LINE);
    await page.keyboard.press('Enter');
    await page.keyboard.type(SECOND_LINE);
    await Promise.all([page.waitForURL(/\/index\.html$/), page.locator('input[type=submit][value="保存"]').click()]);
    await page.waitForLoadState('load');

    // The week view: the text with its line break, escaped.
    const cell = await page.evaluate((query) => {
      const link = document.querySelector(`a[href="./index.html?system=Week&mode=edit&${query}"]`);
      return link?.closest('tr')?.cells[1]?.innerHTML ?? null;
    }, dayQuery);
    assert.equal(cell, `\n${FIRST_LINE}<br>二行目&nbsp;&lt;b&gt;&amp;amp;`);

    // The tooltip of the day in both calendars (blanks come as no-break spaces).
    const titles = await page
      .locator(`a[href="./index.html?system=Cale&mode=edit&view=2&${dayQuery}"]`)
      .evaluateAll((links) => links.map((a) => a.getAttribute('title')));
    const expected = `${FIRST_LINE}\n${SECOND_LINE.replace(' ', '\u00a0')}`;
    assert.deepEqual(titles, [expected, expected]);

    // On disk, in Shift-JIS with CR LF.
    const file = path.join(server.portal, 'QuintabelleData', `${y}${String(m).padStart(2, '0')}.log`);
    const stored = new TextDecoder('shift_jis').decode(fs.readFileSync(file));
    const header = `###${String(d).padStart(2, '0')}###`;
    assert.equal(stored, `\r\n${header}\r\n${FIRST_LINE}\r\n${SECOND_LINE}\r\n<--EOM-->`);
  });

  test('the entry page shows the saved text exactly as typed', async () => {
    await page.locator(`a[href="./index.html?system=Week&mode=edit&${dayQuery}"]`).click();
    await page.waitForLoadState('load');
    assert.equal(await page.locator('input[name=system]').getAttribute('value'), 'Week');
    assert.equal(await page.locator('textarea[name=comment]').inputValue(), `${FIRST_LINE}\n${SECOND_LINE}`);
  });

  test('the week and month links move the views', async () => {
    await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
    await page.locator('a[href*="system=Week&mode=change&vector=fwrd"]').click();
    await page.waitForLoadState('load');
    const next = new Date(y, m - 1, d + 7);
    const nextQuery = `year=${next.getFullYear()}&month=${next.getMonth() + 1}&day=${next.getDate()}`;
    assert.equal(await page.locator(`a[href="./index.html?system=Week&mode=edit&${nextQuery}"]`).count(), 1);

    await page.locator('a[href*="system=Cale&mode=change"]', { hasText: '>>' }).first().click();
    await page.waitForLoadState('load');
    const month = new Date(y, m, 1);
    const heading = `${month.getFullYear()} 年  ${month.getMonth() + 1} 月`;
    const headings = await page.locator('b').evaluateAll((bs) => bs.map((b) => b.textContent));
    assert.ok(headings.includes(heading), `no heading ${heading} in ${JSON.stringify(headings)}`);
  });
});
