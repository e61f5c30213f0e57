// Every action answers in Chromium: memos saved, renamed, numbered and
// deleted say so; an empty ToDo is refused; search results have their own
// address; the password manager says when the root password changed, asks
// before an item is deleted and says it was; the logoff has its page; pages
// of their own lead back or close.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, today, useDemoPage } from './demo_page.mjs';

describe('every action shows what happened', { timeout: 120_000 }, () => {
  // The clipboard helper writes a file in the portal folder.
  const demo = useDemoPage({ extraArgs: ['--clipboard-command', 'tee clip.txt'] });
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const at = (name) => new URL(name, server.url).href;
  const home = () => page.goto(at('index.html'), { waitUntil: 'load' });
  const formOf = (system) => page.locator('form').filter({ has: page.locator(`input[name=system][value=${system}]`) });
  const notice = async (p = page) => (await p.locator('.qb_notice').innerText()).trim();

  test('memos: saved, saved again under the same name, renamed and deleted', async () => {
    await home();
    for (const expected of ['メモ「買い物.txt」を保存しました。',
      'メモ「買い物 (2).txt」を保存しました。同じ名前のメモがあるため、「買い物 (2).txt」としました。']) {
      await formOf('Memo').locator('input[name=subject]').fill('買い物');
      await formOf('Memo').locator('textarea[name=comment]').fill('卵');
      await submit(page, formOf('Memo').locator('input[type=submit]'));
      assert.equal(await notice(), expected);
    }
    await screenshot(page, 'signs-memo-numbered', { fullPage: true });

    // The memo page stays the memo page after its save.
    const [memo] = await Promise.all([page.waitForEvent('popup'), page.locator('a', { hasText: '買い物 (2).txt' }).click()]);
    await memo.waitForLoadState('load');
    assert.equal(await memo.locator('a', { hasText: '閉じる' }).count(), 1);
    await memo.locator('input[name=subject]').fill('夕食.txt');
    await Promise.all([memo.waitForEvent('framenavigated'), memo.locator('input[type=submit][value="編集"]').click()]);
    await memo.waitForLoadState('load');
    assert.match(memo.url(), /system=Memo&mode=show&name=%97%5B%90H\.txt$/);
    assert.equal(await notice(memo), 'メモの名前を「買い物 (2).txt」から「夕食.txt」に変えて保存しました。');
    await screenshot(memo, 'signs-memo-renamed');
    memo.once('dialog', (question) => question.accept());
    await Promise.all([memo.waitForEvent('framenavigated'), memo.locator('input[type=submit][value="削除"]').click()]);
    await memo.waitForLoadState('load');
    assert.equal(await notice(memo), 'メモ「夕食.txt」を削除しました。');
    await memo.close();
    assert.ok(!fs.existsSync(path.join(server.portal, '夕食.txt')));
  });

  test('an empty ToDo is refused with the reason', async () => {
    await home();
    const form = page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    const [answer] = await Promise.all([
      page.waitForEvent('response', (r) => r.request().method() === 'POST'),
      form.locator('input[type=submit]').click(),
    ]);
    await page.waitForLoadState('load');
    assert.equal(answer.status(), 400);
    assert.ok((await page.locator('body').innerText()).includes('ToDo の本文が空です。'));
    await home();
    assert.equal(await page.locator('p > table[border="1"]').count(), 0);
  });

  test('search results have an address that a reload and the back button search again', async () => {
    await home();
    await formOf('Search').locator('input[name=query]').fill('卵');
    await follow(page, formOf('Search').locator('input[type=submit]'));
    assert.match(page.url(), /index\.html\?system=Search&query=%97%91$/);
    const results = await page.locator('body').innerText();
    assert.ok(results.includes('「卵」の検索結果'), results);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await page.locator('body').innerText(), results);
    await follow(page, page.locator('a', { hasText: 'ページに戻る' }));
    await page.goBack({ waitUntil: 'load' });
    assert.equal(await page.locator('body').innerText(), results);
  });

  test('the diary page leads back to the portal page', async () => {
    const { y, m, d } = today();
    await page.goto(at(`index.html?system=Cale&mode=edit&view=2&year=${y}&month=${m}&day=${d}`), { waitUntil: 'load' });
    await follow(page, page.locator('a', { hasText: '戻る' }));
    assert.match(page.url(), /index\.html$/);
  });

  test('password manager: root password change, item deletion and logoff answer', async () => {
    await home();
    const login = page.locator('form').filter({ has: page.locator('input[name=rootpass]') });
    await Promise.all([page.waitForEvent('framenavigated'), login.locator('input[type=submit]').click()]);
    await page.waitForLoadState('load');
    const tree = () => page.frame({ name: 'dirFrame' });
    const main = () => page.frame({ name: 'mainFrame' });
    const reloaded = async (action) => {
      await Promise.all([page.waitForEvent('framenavigated', (f) => f === page.mainFrame()), action()]);
      await page.waitForLoadState('load');
      await page.waitForFunction(() =>
        ['dirFrame', 'mainFrame'].every((n) => window.frames[n]?.document?.readyState === 'complete'),
      );
    };
    const open = async (link) => {
      const href = await link.evaluate((e) => e.closest('a').href);
      await Promise.all([main().waitForURL(href, { waitUntil: 'load' }), link.click()]);
    };

    // A new root password over the limit is refused with the limit.
    await open(tree().locator('a', { hasText: 'パスワード設定' }));
    for (const field of ['newpass', 'newpassrewrite']) await main().locator(`input[name=${field}]`).fill('x'.repeat(128));
    const [refused] = await Promise.all([
      page.waitForEvent('response', (r) => r.request().method() === 'POST'),
      main().locator('input[type=button]').click(),
    ]);
    assert.equal(refused.status(), 400);
    await main().waitForLoadState('load');
    assert.ok((await main().locator('body').innerText()).includes('127 バイトまで'));
    await screenshot(page, 'signs-root-password-too-long');

    await open(tree().locator('a', { hasText: 'パスワード設定' }));
    await main().locator('input[name=newpass]').fill('neu');
    await main().locator('input[name=newpassrewrite]').fill('neu');
    await reloaded(() => main().locator('input[type=button]').click());
    assert.equal(await notice(main()), 'ルートパスワードを変更しました。次のログインからは新しいパスワードを使ってください。');
    await screenshot(page, 'signs-root-password');

    // An item to copy from and delete.
    await open(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    await main().locator('input[name=ItemName]').fill('Webmail');
    await main().locator('input[name=ID]').fill('taro');
    await reloaded(() => main().locator('input[type=submit]').click());

    // A copy says so beside the item, with when the clipboard is cleared.
    const general = tree().locator('p', { has: tree().locator('a:text-is("□一般")') });
    await open(general.locator('a', { hasText: '[開く]' }));
    await main().locator('input[value="コピー"]').first().click();
    const copied = main().locator('span.qb_notice', { hasText: 'コピーしました' });
    await copied.waitFor();
    assert.match(await copied.innerText(), /^コピーしました。\d+ 秒後にクリップボードを空にします。$/);
    await screenshot(page, 'signs-copied');

    // The item is deleted: the question comes first; no, then yes.
    const del = main().locator('a', { hasText: 'del' }).first();
    const name = (await main().locator('table[border="1"] b').first().innerText()).trim();
    page.once('dialog', (question) => question.dismiss());
    await del.click();
    await page.waitForTimeout(300);
    assert.equal(await main().locator('a', { hasText: 'del' }).count() > 0, true, 'dismissed: nothing happens');
    page.once('dialog', (question) => question.accept());
    await reloaded(() => del.click());
    assert.equal(await notice(main()), `アイテム「${name}」を削除しました。`);
    await screenshot(page, 'signs-item-deleted');

    await page.goto(at('index.html?system=Pass&mode=logoff'), { waitUntil: 'load' });
    assert.ok((await page.locator('body').innerText()).includes('ログオフしました。'));
    await screenshot(page, 'signs-logoff');
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.equal(await login.count(), 1);
  });
});
