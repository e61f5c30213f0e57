// The memo blocks of the demo portal in Chromium: save a memo, open it
// from the list, change it and save it again.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';

const sjis = new TextDecoder('shift_jis');
const NO_MEMOS = '現在保存されたメモはありません。';

describe('memos on the demo portal', { timeout: 60_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const memoForm = () => page.locator('form').filter({ has: page.locator('input[name=system][value=Memo]') });
  // Memo files by their names, which are UTF-8 on disk, with their
  // Shift-JIS text.
  const memos = () =>
    Object.fromEntries(
      fs
        .readdirSync(server.portal)
        .filter((n) => n.endsWith('.txt'))
        .map((n) => [n, sjis.decode(fs.readFileSync(path.join(server.portal, n)))]),
    );
  const memoLinks = () =>
    page.$$eval('a[href*="system=Memo&mode=show"]', (as) => as.map((a) => a.textContent));

  test('the form offers an untitled name and the time', async () => {
    assert.ok((await page.content()).includes(NO_MEMOS));
    const subject = await memoForm().locator('input[name=subject]').inputValue();
    assert.match(subject, /^無題\d\d月\d\d日\[\d\d時\d\d分\]\.txt$/);
    const text = await memoForm().locator('textarea[name=comment]').inputValue();
    assert.match(text, /^\d\d\/\d\d\/\d\d\((Sun|Mon|Tue|Wed|Thu|Fri|Sat)\) \d\d:\d\d:\d\d$/);
  });

  test('a saved memo is listed under the name typed, blank and all', async () => {
    await memoForm().locator('input[name=subject]').fill('買い物 メモ.txt');
    await memoForm().locator('textarea[name=comment]').fill('牛乳\n卵 & パン');
    await submit(page, memoForm().locator('input[type=submit]'));
    assert.deepEqual(await memoLinks(), ['買い物 メモ.txt']);
    assert.deepEqual(memos(), { '買い物 メモ.txt': '牛乳\r\n卵 & パン' });
    // The page says so (not the terminal).
    assert.equal((await page.locator('.qb_notice').innerText()).trim(), 'メモ「買い物 メモ.txt」を保存しました。');
  });

  test('the memo opens from the list and its 編集 button saves it again', async () => {
    const [memoPage] = await Promise.all([
      page.context().waitForEvent('page'),
      page.locator('a', { hasText: '買い物 メモ.txt' }).click(),
    ]);
    await memoPage.waitForLoadState('load');
    assert.equal(await memoPage.title(), await page.title());
    assert.equal(await memoPage.locator('input[name=subject]').inputValue(), '買い物 メモ.txt');
    assert.equal(await memoPage.locator('textarea[name=comment]').inputValue(), '牛乳\n卵 & パン');

    // The page's save replaces the memo it shows, and no other.
    await memoPage.locator('textarea[name=comment]').fill('牛乳\n卵 & パン\nバター');
    // The tab stays the memo's page, at the memo's own address.
    await follow(memoPage, memoPage.locator('input[value="編集"]'));
    assert.match(memoPage.url(), /index\.html\?system=Memo&mode=show&name=/);
    assert.deepEqual(memos(), { '買い物 メモ.txt': '牛乳\r\n卵 & パン\r\nバター' });
    await memoPage.close();
  });

  test('a new memo under a taken name is saved beside it', async () => {
    await page.reload({ waitUntil: 'load' });
    await memoForm().locator('input[name=subject]').fill('買い物 メモ');
    await memoForm().locator('textarea[name=comment]').fill('二つ目');
    await submit(page, memoForm().locator('input[type=submit]'));
    assert.deepEqual(await memoLinks(), ['買い物 メモ (2).txt', '買い物 メモ.txt']);
    assert.equal(memos()['買い物 メモ (2).txt'], '二つ目');
    assert.equal(memos()['買い物 メモ.txt'], '牛乳\r\n卵 & パン\r\nバター');
  });

  test('an empty name shows the reason and the typed text, and leads back', async () => {
    const before = memos();
    await memoForm().locator('input[name=subject]').fill('');
    await memoForm().locator('textarea[name=comment]').fill('消えては困る文章\n<二行目>');
    const [response] = await Promise.all([
      page.waitForNavigation(),
      memoForm().locator('input[type=submit]').click(),
    ]);
    assert.equal(response.status(), 400);
    assert.match(await page.locator('body').innerText(), /メモの名前が空です[\s\S]*何も保存されていません。/);
    const kept = page.locator('textarea[readonly]');
    assert.equal(await kept.inputValue(), '消えては困る文章\n<二行目>');
    await screenshot(page, 'memo-refused');
    assert.deepEqual(memos(), before);
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.match(page.url(), /index\.html$/);
    assert.ok(await memoForm().count());
  });

  test('the memo page deletes its memo once the user confirms', async () => {
    const [memoPage] = await Promise.all([
      page.context().waitForEvent('page'),
      page.locator('a', { hasText: '買い物 メモ (2).txt' }).click(),
    ]);
    await memoPage.waitForLoadState('load');
    await screenshot(memoPage, 'memo-page');
    const remove = memoPage.locator('input[type=submit][value="削除"]');
    // Cancelled: nothing happens.
    memoPage.once('dialog', (dialog) => dialog.dismiss());
    await remove.click();
    assert.ok('買い物 メモ (2).txt' in memos());
    // Confirmed: the file goes and the page comes back without it.
    let question = '';
    memoPage.once('dialog', (dialog) => {
      question = dialog.message();
      dialog.accept();
    });
    await submit(memoPage, remove);
    assert.equal(question, 'このメモを削除しますか？');
    assert.ok(!('買い物 メモ (2).txt' in memos()), JSON.stringify(Object.keys(memos())));
    const links = await memoPage.$$eval('a[href*="system=Memo&mode=show"]', (as) => as.map((a) => a.textContent));
    assert.ok(!links.includes('買い物 メモ (2).txt'), JSON.stringify(links));
    await screenshot(memoPage, 'memo-deleted');
    await memoPage.close();
    await page.reload({ waitUntil: 'load' });
  });

  test('a memo name with markup is refused (Windows cannot hold it) and injects nothing', async () => {
    const before = memos();
    await memoForm().locator('input[name=subject]').fill('<b>太字<i>.txt');
    await memoForm().locator('textarea[name=comment]').fill('x');
    const [response] = await Promise.all([
      page.waitForNavigation(),
      memoForm().locator('input[type=submit]').click(),
    ]);
    assert.equal(response.status(), 400);
    assert.match(await page.locator('body').innerText(), /「<」「>」[\s\S]*何も保存されていません。/);
    assert.deepEqual(memos(), before);
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.deepEqual((await memoLinks()).sort(), ['買い物 メモ.txt']);
    assert.equal(await page.locator('a b, a i').count(), 0);
  });
});
