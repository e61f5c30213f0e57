// Icons of any name in Chromium: uploaded from the page in demo/sub/, chosen
// in both ToDo entry forms, shown in the list on both pages and in the icon
// list, kept selected by the edit page and kept when it is saved unchanged.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';
import { DEMO_DIR } from './server.mjs';

// A blank, "+", "%", "&" and "#" each broke a link or a selection before.
const NAMES = ['さくら.png', 'ハート 赤.png', '星+月.png', '100%.png', '記号&#.png'];
const PNG = fs.readFileSync(path.join(DEMO_DIR, 'icons', 'star.png'));

describe('icons with any name', { timeout: 120_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const at = (name) => new URL(name, server.url).href;
  const form = (table) => page.locator('form').filter({ has: page.locator(`input[name=table][value=${table}]`) });
  const store = () => fs.readFileSync(path.join(server.portal, 'QuintabelleData', 'ToDo.log'));
  // Every icon of the page: its address and whether the image loaded.
  const images = () =>
    page.$$eval('img', (imgs) =>
      imgs.map((i) => ({ alt: i.getAttribute('alt'), loaded: i.complete && i.naturalWidth > 0 })),
    );

  test('each name is uploaded from the page in a sub-folder and named on the next page', async () => {
    await page.goto(at('sub/index.html'), { waitUntil: 'load' });
    for (const name of NAMES) {
      await follow(page, page.locator('a', { hasText: '追加' }).first());
      assert.ok(await page.locator('a', { hasText: '戻る' }).count(), 'the add page leads back');
      await page.locator('input[type=file]').setInputFiles({ name, mimeType: 'image/png', buffer: PNG });
      await Promise.all([page.waitForEvent('framenavigated'), page.locator('input[type=submit]').click()]);
      await page.waitForLoadState('load');
      assert.match(page.url(), /sub\/index\.html$/);
      assert.equal((await page.locator('.qb_notice').innerText()).trim(), `アイコン「${name}」を追加しました。`);
    }
    const options = await page.locator('select[name=icon] option').evaluateAll((o) => o.map((x) => x.value));
    for (const name of NAMES) assert.ok(options.includes(name), name);
  });

  test('entries of both forms show their icons on both pages and in the icon list', async () => {
    await page.goto(at('index.html'), { waitUntil: 'load' });
    for (const table of ['WRITE1', 'WRITE2']) {
      for (const name of NAMES) {
        const f = form(table);
        await f.locator('textarea[name=comment]').fill(`${table} ${name}`);
        await f.locator('select[name=icon]').selectOption(name);
        await submit(page, f.locator('input[type=submit]'));
      }
    }
    for (const address of ['index.html', 'sub/index.html']) {
      await page.goto(at(address), { waitUntil: 'load' });
      const shown = (await images()).filter((i) => i.alt !== null && !i.alt.endsWith('.ico'));
      assert.equal(shown.length, 2 * NAMES.length, address);
      assert.deepEqual(shown.filter((i) => !i.loaded), [], `${address}: every icon loads`);
    }
    await screenshot(page, 'icon-names-sub');
    // The icon list opens in a window of its own.
    const [list] = await Promise.all([page.waitForEvent('popup'), page.locator('a', { hasText: '参照' }).first().click()]);
    await list.waitForLoadState('load');
    const listed = await list.$$eval('img', (imgs) => imgs.map((i) => i.complete && i.naturalWidth > 0));
    assert.equal(listed.filter(Boolean).length, 4 + NAMES.length);
    assert.equal(await list.locator('a', { hasText: '閉じる' }).count(), 1);
    await screenshot(list, 'icon-names-list');
    await list.close();
  });

  test('every edit page keeps the icon selected, and saving unchanged keeps the store', async () => {
    await page.goto(at('index.html'), { waitUntil: 'load' });
    const before = store();
    const edits = await page.locator('a', { hasText: 'edit' }).evaluateAll((a) => a.map((x) => x.href));
    assert.equal(edits.length, 2 * 2 * NAMES.length); // both list blocks link each entry
    for (const edit of edits.slice(0, 2 * NAMES.length)) {
      await page.goto(edit, { waitUntil: 'load' });
      const comment = await page.locator('textarea[name=comment]').inputValue();
      const chosen = await page.locator('select[name=icon]').inputValue();
      assert.equal(chosen, comment.split(' ').slice(1).join(' '), comment);
      assert.ok(await page.locator('a', { hasText: '戻る' }).count(), 'the edit page leads back');
      await submit(page, page.locator('input[type=submit][value="編集"]'));
    }
    assert.deepEqual(store(), before);
  });
});
