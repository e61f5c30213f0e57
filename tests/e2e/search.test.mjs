// The search block of the demo portal in Chromium: a diary day, a ToDo
// entry and a memo written through the portal are found by one word typed
// in another width, and the hits lead to the pages that show them.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';

describe('search on the demo portal', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const formOf = (system, extra = '') =>
    page.locator('form').filter({ has: page.locator(`input[name=system][value=${system}]${extra}`) });
  const searchForm = () => formOf('Search');
  const home = () => page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });

  const search = async (words) => {
    await searchForm().locator('input[name=query]').fill(words);
    await follow(page, searchForm().locator('input[type=submit]'));
    assert.match(page.url(), /\/index\.html\?system=Search&query=/);
  };

  test('the block stands with its introduction', async () => {
    const block = page.locator('.search');
    assert.equal(await block.locator('h2').textContent(), '検索');
    assert.ok((await block.locator('.intro').textContent()).length > 20);
    assert.equal(await searchForm().locator('input[type=submit]').inputValue(), '検索');
  });

  test('a diary day, a ToDo entry and a memo are found and opened', async () => {
    // A day of the week view, a ToDo entry and a memo, each with the word
    // in a width of its own.
    await follow(page, page.locator('a[href*="system=Week&mode=edit"]').first());
    await page.locator('textarea[name=comment]').fill('京都でｶﾒﾗを買った。\n夜は雨。');
    await submit(page, page.locator('input[type=submit]'));
    const todo = formOf('ToDo').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    await todo.locator('textarea[name=comment]').fill('カメラの電池を充電する');
    await submit(page, todo.locator('input[type=submit]'));
    const memo = formOf('Memo');
    await memo.locator('input[name=subject]').fill('旅行の持ち物.txt');
    await memo.locator('textarea[name=comment]').fill('着替え\nカメラ <三脚>\n地図');
    await submit(page, memo.locator('input[type=submit]'));

    await search('ｶﾒﾗ');
    const body = await page.locator('body').textContent();
    assert.match(body, /「ｶﾒﾗ」の検索結果：3件/);
    const groups = await page.$$eval('h3', (hs) => hs.map((h) => h.textContent));
    assert.deepEqual(groups, ['日記（1件）', 'ToDo（1件）', 'メモ（1件）']);
    const marked = await page.$$eval('mark', (ms) => ms.map((m) => m.textContent));
    assert.deepEqual(marked, ['ｶﾒﾗ', 'カメラ', 'カメラ']);
    // The memo's line, markup and all, is shown as text.
    assert.ok(body.includes('カメラ <三脚>'), body);
    await screenshot(page, 'search-results');

    // The day's hit opens its entry page with the text to edit.
    await follow(page, page.locator('a[href*="system=Cale&mode=edit"]'));
    assert.equal(await page.locator('textarea[name=comment]').inputValue(), '京都でｶﾒﾗを買った。\n夜は雨。');
    await screenshot(page, 'search-followed-day');

    await home();
    await search('カメラ 電池');
    assert.deepEqual(await page.$$eval('h3', (hs) => hs.map((h) => h.textContent)), ['ToDo（1件）']);
    await follow(page, page.locator('a[href*="system=ToDo&mode=edit"]'));
    assert.equal(await page.locator('textarea[name=comment]').inputValue(), 'カメラの電池を充電する');

    await home();
    await search('三脚');
    const [memoPage] = await Promise.all([
      page.context().waitForEvent('page'),
      page.locator('a[href*="system=Memo&mode=show"]').click(),
    ]);
    await memoPage.waitForLoadState('load');
    assert.equal(await memoPage.locator('textarea[name=comment]').inputValue(), '着替え\nカメラ <三脚>\n地図');
    await memoPage.close();
  });

  test('a word found nowhere is said so, with the way back', async () => {
    await home();
    await search('存在しない言葉');
    assert.match(await page.locator('body').textContent(), /「存在しない言葉」を含む日記・ToDo・メモは見つかりませんでした。/);
    await follow(page, page.locator('a', { hasText: 'ページに戻る' }));
    assert.match(page.url(), /index\.html$/);
    await screenshot(page, 'search-no-hit');
  });
});
