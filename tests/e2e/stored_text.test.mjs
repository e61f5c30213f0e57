// A diary text that once broke its month file, typed in Chromium: an
// emoji (sent by the browser as a character reference), a line that reads
// like the end mark, and 700 × あ on one line. Saved, reopened and saved
// again, the tooltip and the edit area show the same text each time.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, today, useDemoPage } from './demo_page.mjs';

const TYPED = `絵文字😀と𠮷\n<--EOM-->\n${'あ'.repeat(700)}`;
// As kept: the end-mark line gets a blank; the long line breaks after 500
// characters (1000 bytes), never inside one.
const KEPT = `絵文字😀と𠮷\n<--EOM--> \n${'あ'.repeat(500)}\n${'あ'.repeat(200)}`;

describe('a diary text with an emoji, an end mark and a long line', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;
  const { y, m, d } = today();
  const dayLink = `a[href="./index.html?system=Cale&mode=edit&view=2&year=${y}&month=${m}&day=${d}"]`;

  before(() => ({ server, page } = demo));

  // Opens the day, checks its edit area, replaces the text and saves it.
  async function saveDay(expectedBefore, text) {
    await follow(page, page.locator(dayLink).first());
    const area = page.locator('textarea[name=comment]');
    assert.equal(await area.inputValue(), expectedBefore);
    await area.fill(text);
    await Promise.all([page.waitForURL(/\/index\.html$/), page.locator('input[type=submit][value="保存"]').click()]);
    await page.waitForLoadState('load');
  }

  async function tooltips() {
    // The tooltip writes blanks as no-break spaces.
    const titles = await page.locator(dayLink).evaluateAll((links) => links.map((a) => a.getAttribute('title')));
    return titles.map((t) => t.replaceAll('\u00a0', ' '));
  }

  test('saved, reopened and saved again, the text stays the same', async () => {
    await saveDay('', TYPED);
    assert.deepEqual(await tooltips(), [KEPT, KEPT]);

    // Reopened, the edit area holds the kept text; saving it changes nothing.
    await saveDay(KEPT, KEPT);
    assert.deepEqual(await tooltips(), [KEPT, KEPT]);
    await follow(page, page.locator(dayLink).first());
    assert.equal(await page.locator('textarea[name=comment]').inputValue(), KEPT);

    // The month file: Shift-JIS throughout (no cut character), the emoji
    // as the reference the browser sent, one section for the day.
    const file = path.join(server.portal, 'QuintabelleData', `${y}${String(m).padStart(2, '0')}.log`);
    const bytes = fs.readFileSync(file);
    const stored = new TextDecoder('shift_jis', { fatal: true }).decode(bytes);
    const header = `###${String(d).padStart(2, '0')}###`;
    assert.equal(
      stored,
      `\r\n${header}\r\n絵文字&#128512;と&#134071;\r\n<--EOM--> \r\n${'あ'.repeat(500)}\r\n${'あ'.repeat(200)}\r\n<--EOM-->`,
    );
  });
});
