// Japanese names in Chromium: pages, icons and memos whose names hold
// Japanese, blanks and characters that Shift-JIS lacks, and the demo's
// page in a sub-folder with the blocks working there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';

describe('Japanese names on the demo portal', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const memoForm = (p = page) => p.locator('form').filter({ has: p.locator('input[name=system][value=Memo]') });
  const memoLinks = () => page.$$eval('a[href*="system=Memo&mode=show"]', (as) => as.map((a) => a.textContent));
  const memoFiles = () => fs.readdirSync(server.portal).filter((n) => n.endsWith('.txt')).sort();
  // The icons of list layout 1: where each points and whether it loaded.
  const icons = (p) =>
    p.$$eval('p > table[border="1"] img', (imgs) =>
      imgs.map((i) => ({ src: i.getAttribute('src'), loaded: i.complete && i.naturalWidth > 0 })),
    );

  test('pages named in Japanese or with a blank open, and their blocks come back to them', async () => {
    const demoPage = fs.readFileSync(path.join(server.portal, 'index.html'));
    fs.writeFileSync(path.join(server.portal, '予定.html'), demoPage);
    fs.writeFileSync(path.join(server.portal, 'my page.html'), demoPage);
    const other = await demo.browser.newPage();
    for (const name of ['予定.html', 'my page.html']) {
      const response = await other.goto(new URL(name, server.url).href, { waitUntil: 'load' });
      assert.equal(response.status(), 200, name);
      assert.equal(await other.locator('h1').first().textContent(), 'Quintabelle ポータル');
    }
    // A memo saved on 予定.html leads back to 予定.html.
    await other.goto(new URL('予定.html', server.url).href, { waitUntil: 'load' });
    await memoForm(other).locator('input[name=subject]').fill('予定表.txt');
    await memoForm(other).locator('textarea[name=comment]').fill('月曜');
    await Promise.all([other.waitForEvent('framenavigated'), memoForm(other).locator('input[type=submit]').click()]);
    await other.waitForLoadState('load');
    assert.equal(decodeURIComponent(new URL(other.url()).pathname), '/予定.html');
    assert.ok(fs.existsSync(path.join(server.portal, '予定表.txt')));
    await screenshot(other, 'names-japanese-page');
    await other.close();
    fs.rmSync(path.join(server.portal, '予定表.txt'));
  });

  test('an icon uploaded under a Japanese name shows on its entry', async () => {
    const form = page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    await follow(page, form.locator('a', { hasText: '追加' }));
    const star = fs.readFileSync(path.join(server.portal, 'QuintabelleData', 'Icon', 'star.png'));
    await page.locator('input[name=path]').setInputFiles({ name: 'ハート.png', mimeType: 'image/png', buffer: star });
    await submit(page, page.locator('input[type=submit]'));
    assert.ok(fs.readdirSync(path.join(server.portal, 'QuintabelleData', 'Icon')).includes('ハート.png'));

    await form.locator('textarea[name=comment]').fill('ハートのアイコン');
    await form.locator('select[name=icon]').selectOption('ハート.png');
    await submit(page, form.locator('input[type=submit]'));
    const [icon] = await icons(page);
    assert.equal(icon.loaded, true, JSON.stringify(icon));
    // The icon page opens it as well.
    const preview = await demo.browser.newPage();
    await preview.goto(new URL('index.html?system=ToDo&mode=IconPreview', server.url).href);
    const shown = await preview.$$eval('img', (imgs) => imgs.map((i) => [i.getAttribute('alt'), i.naturalWidth > 0]));
    assert.deepEqual(shown.find(([alt]) => alt === 'ハート.png'), ['ハート.png', true]);
    await preview.close();
  });

  test('a memo named with an emoji and ♥ is stored, listed and shown with them', async () => {
    await memoForm().locator('input[name=subject]').fill('予定😀♥.txt');
    await memoForm().locator('textarea[name=comment]').fill('絵文字の名前');
    await submit(page, memoForm().locator('input[type=submit]'));
    assert.deepEqual(memoFiles(), ['予定😀♥.txt']);
    assert.deepEqual(await memoLinks(), ['予定😀♥.txt']);

    const [memoPage] = await Promise.all([
      page.context().waitForEvent('page'),
      page.locator('a', { hasText: '予定😀♥.txt' }).click(),
    ]);
    await memoPage.waitForLoadState('load');
    assert.equal(await memoPage.locator('input[name=subject]').inputValue(), '予定😀♥.txt');
    assert.equal(await memoPage.locator('textarea[name=comment]').inputValue(), '絵文字の名前');

    // A changed subject renames the memo: no copy is left behind.
    await memoPage.locator('input[name=subject]').fill('改名😀.txt');
    await memoPage.locator('textarea[name=comment]').fill('絵文字の名前\n改名した');
    // The tab shows the renamed memo, and says so.
    await follow(memoPage, memoPage.locator('input[value="編集"]'));
    assert.equal(await memoPage.locator('input[name=subject]').inputValue(), '改名😀.txt');
    assert.match(await memoPage.locator('.qb_notice').innerText(), /^メモの名前を「.+」から「改名😀\.txt」に変えて保存しました。$/);
    await memoPage.close();
    assert.deepEqual(memoFiles(), ['改名😀.txt']);
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await memoLinks(), ['改名😀.txt']);
    await screenshot(page.locator('.memo'), 'names-memo-list');
  });

  test('the sample page in sub/ shows the blocks, their icons and links', async () => {
    const entriesBefore = (await icons(page)).length;
    await follow(page, page.getByRole('link', { name: 'サブフォルダーのページの例' }));
    assert.match(page.url(), /\/sub\/$/);
    const list = await icons(page);
    assert.equal(list.length, entriesBefore);
    for (const icon of list) {
      assert.equal(icon.loaded, true, JSON.stringify(icon));
      assert.match(icon.src, /^\/QuintabelleData\/Icon\//);
    }
    // A ToDo added here comes back to this page and shows on the portal's.
    const form = page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    await form.locator('textarea[name=comment]').fill('サブフォルダーから');
    await form.locator('select[name=icon]').selectOption('star.png');
    await Promise.all([page.waitForEvent('framenavigated'), form.locator('input[type=submit]').click()]);
    await page.waitForLoadState('load');
    assert.match(page.url(), /\/sub\/index\.html$/);
    const [added] = await icons(page);
    assert.deepEqual(added, { src: '/QuintabelleData/Icon/star.png', loaded: true });
    assert.deepEqual(await memoLinks(), ['改名😀.txt']);
    await page.setViewportSize({ width: 1280, height: 800 });
    await screenshot(page, 'names-sub-folder-page', { fullPage: true });

    await follow(page, page.getByRole('link', { name: 'ポータルのページへ戻る' }));
    const [top] = await icons(page);
    assert.deepEqual(top, { src: './QuintabelleData/Icon/star.png', loaded: true });
  });

  test('the password block names the initial password, labels its field and offers ログオフ', async () => {
    const intro = await page.locator('.block', { hasText: 'パスワードマネージャ' }).locator('.intro').textContent();
    assert.match(intro, /qzv/);
    const field = page.getByLabel('ルートパスワード');
    assert.equal(await field.getAttribute('name'), 'rootpass');
    assert.equal(await page.getByRole('link', { name: 'ログオフ' }).count(), 1);
    assert.match(await page.locator('.footer').textContent(), /デスクトップのダイアログ/);
    await screenshot(page.locator('.block', { hasText: 'パスワードマネージャ' }), 'names-pass-block');
    // Logging on with the label's password, then off with the link.
    await field.fill('qzv');
    await Promise.all([page.waitForEvent('framenavigated'), page.locator('input[value="パスワード管理"]').click()]);
    await page.waitForLoadState('load');
    assert.ok(page.frames().length > 1, 'the manager opens in frames');
    await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
    await follow(page, page.getByRole('link', { name: 'ログオフ' }));
    // The logoff says so and leads back to the page.
    assert.ok((await page.locator('body').innerText()).includes('ログオフしました。'));
    await follow(page, page.getByRole('link', { name: '元のページに戻る' }));
    assert.equal(await page.getByLabel('ルートパスワード').count(), 1);
  });
});
