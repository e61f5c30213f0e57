// The password manager on the demo portal in Chromium: a wrong password is
// turned down with the way back, the initial one logs in with the session
// cookie; in the two frames a folder and an item are made (the item shows
// at once), an empty folder is renamed and deleted, a password is
// generated and saved, the item is opened, its password copied (the
// clipboard helper writes a file), edited and moved; a refused form says
// why; the root password is changed, after the logoff a link in the frames
// leads out of them, and only the new password opens the store.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, useDemoPage } from './demo_page.mjs';
import { DEMO_DIR, SETTINGS_FILE } from './server.mjs';

const WRONG_PASSWORD = 'パスワードが違います。';
// A store saved since in its enciphered and authenticated form cannot tell
// a wrong password from a damaged file, and says so.
const WRONG_PASSWORD_OR_DAMAGED = 'パスワードが違うか、パスワードのファイル';
const MISMATCH = 'パスワードが一致していません。';
const CLIPBOARD_FILE = 'clip.txt';

// Set QB_SCREENSHOT_DIR to keep pictures of the manager.
async function picture(page, name) {
  const dir = process.env.QB_SCREENSHOT_DIR;
  if (dir) await page.screenshot({ path: path.join(dir, `${name}.png`) });
}

// What the clipboard file holds once it holds text, or when ms have
// passed (null: no file); the helper writes it a moment after the click.
async function clipboardOnceItHolds(file, text, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const held = await fsp.readFile(file, 'utf8').catch(() => null);
    if (held === text || Date.now() >= end) return held;
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe('password manager on the demo portal', { timeout: 120_000 }, () => {
  // The helper runs in the portal folder and gets the text on its input.
  const demo = useDemoPage({ extraArgs: ['--clipboard-command', `tee ${CLIPBOARD_FILE}`] });
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const loginForm = () => page.locator('form').filter({ has: page.locator('input[name=system][value=Pass]') });
  const manager = (mode) => new URL(`index.html?system=Pass&mode=${mode}`, server.url).href;
  const sessionCookie = async () => (await page.context().cookies()).find((c) => c.name === 'acc');
  const tree = () => page.frame({ name: 'dirFrame' });
  const main = () => page.frame({ name: 'mainFrame' });

  async function logIn(password) {
    await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
    await loginForm().locator('input[name=rootpass]').fill(password);
    await Promise.all([page.waitForEvent('framenavigated'), loginForm().locator('input[type=submit]').click()]);
    await page.waitForLoadState('load');
  }

  // Waits until the whole window holds the manager again with both frames
  // loaded, as the page that answers every command brings it.
  async function managerReloaded(action) {
    await Promise.all([page.waitForEvent('framenavigated', (f) => f === page.mainFrame()), action()]);
    await page.waitForLoadState('load');
    await page.waitForFunction(() => {
      const frames = ['dirFrame', 'mainFrame'].map((n) => window.frames[n]?.document);
      return frames.every((d) => d && d.readyState === 'complete' && d.body);
    });
    assert.match(page.url(), /index\.html\?system=Pass&mode=ShowMgr$/);
  }

  // A click in the tree that loads a page into the main frame. It waits
  // for the link's own address: a copy button's navigation, answered with
  // 204 No Content, may still end (aborted) in the main frame meanwhile.
  async function openInMain(link) {
    const href = await link.evaluate((e) => e.closest('a').href);
    await Promise.all([main().waitForURL(href, { waitUntil: 'load' }), link.click()]);
  }

  // The item names listed under a folder of the tree (its division follows
  // the folder's link; the id is in the link's script).
  async function itemsOf(folder) {
    const href = await tree().locator(`a:text-is("□${folder}")`).getAttribute('href');
    // A folder without items links to its page instead.
    const [, listed, empty] = href.match(/linklist\('link_(\d+)'\)|dir=(\d+)/);
    const id = listed ?? empty;
    return tree().locator(`[id="link_${id}"] span`);
  }

  // The first item of a folder, its list opened first when it is closed.
  async function firstItemOf(folder) {
    const items = await itemsOf(folder);
    if (!(await items.first().isVisible())) await tree().locator(`a:text-is("□${folder}")`).click();
    return items.first();
  }

  test('a wrong password shows its page, which reloads and leads back to the login', async () => {
    await logIn('not the password');
    assert.ok((await page.textContent('body')).includes(WRONG_PASSWORD));
    assert.equal(await page.title(), 'Quintabelle ポータル');  // the portal page's head
    assert.equal(await sessionCookie(), undefined);
    await picture(page, 'pass-wrong-password');
    const reloaded = await page.reload({ waitUntil: 'load' });
    assert.equal(reloaded.status(), 200);
    assert.ok((await page.textContent('body')).includes(WRONG_PASSWORD));
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.match(page.url(), /index\.html$/);
    assert.equal(await loginForm().count(), 1);
  });

  test('the initial password opens the two-frame manager with a script-proof cookie', async () => {
    await logIn('');
    assert.match(page.url(), /index\.html\?system=Pass&mode=ShowMgr$/);
    const cookie = await sessionCookie();
    assert.ok(cookie, 'the login sets the cookie acc');
    assert.match(cookie.value, /^[@-|]{100}$/);
    assert.equal(cookie.httpOnly, true);
    assert.equal(cookie.sameSite, 'Strict');
    assert.equal(await page.evaluate(() => document.cookie), '');
    await tree().waitForLoadState('load');
    assert.equal(await tree().locator('a:text-is("□一般")').count(), 1);
    assert.equal(await page.title(), 'Quintabelle ポータル');
  });

  test('a folder and an item are made from the forms, and the item shows at once', async () => {
    await openInMain(tree().locator('a', { hasText: 'フォルダの新規作成' }));
    await main().locator('input[name=newdir]').fill('仕事 & <私>');
    await managerReloaded(() => main().locator('input[type=submit]').click());
    assert.equal(await tree().locator('a:text-is("□仕事 & <私>")').count(), 1);
    // The form just used comes again, for another folder.
    assert.equal(await main().locator('input[name=newdir]').count(), 1);

    await openInMain(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    const form = main().locator('form');
    await form.locator('input[name=ItemName]').fill('メール "Mail"');
    await form.locator('select[name=Dir]').selectOption({ label: '仕事 & <私>' });
    await form.locator('input[name=ID]').fill('山田 taro');
    await form.locator('input[name=Password]').fill('s3cret & 秘密');
    await form.locator('input[name=URL]').fill('http://mail.example/');
    await form.locator('textarea[name=Memo]').fill('一行目\n二行目 http://help.example/');
    await form.locator('select[name=Icon]').selectOption('star.png');
    await managerReloaded(() => form.locator('input[type=submit]').click());
    // The item's folder shows opened, once, and the item on the right.
    assert.deepEqual(await (await itemsOf('仕事 & <私>')).allTextContents(), ['メール "Mail"']);
    assert.equal(await (await itemsOf('仕事 & <私>')).first().isVisible(), true);
    assert.equal(await main().locator('table[border="1"] b').textContent(), 'メール "Mail"');
    await picture(page, 'pass-manager-new-item');
  });

  test('an empty folder opens on the right, where it is renamed and deleted', async () => {
    await openInMain(tree().locator('a', { hasText: 'フォルダの新規作成' }));
    await main().locator('input[name=newdir]').fill('空き');
    await managerReloaded(() => main().locator('input[type=submit]').click());
    await openInMain(tree().locator('a:text-is("□空き")'));
    assert.ok((await main().locator('body').textContent()).includes('このフォルダにはアイテムがありません。'));
    await main().locator('input[name=dirname]').fill('空き箱');
    await managerReloaded(() => main().locator('input[value="フォルダ名変更"]').click());
    assert.equal(await tree().locator('a:text-is("□空き")').count(), 0);
    await openInMain(tree().locator('a:text-is("□空き箱")'));
    await picture(page, 'pass-empty-folder');
    page.once('dialog', (question) => question.accept());
    await managerReloaded(() => main().locator('input[value="フォルダ削除"]').click());
    assert.equal(await tree().locator('a:text-is("□空き箱")').count(), 0);
    assert.equal(await tree().locator('a:text-is("□仕事 & <私>")').count(), 1);
  });

  test('a password is generated in the browser and sent only with the form', async () => {
    await openInMain(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    const form = main().locator('form');
    const field = form.locator('input[name=Password]');
    const sent = [];
    const watch = (request) => sent.push(request);
    page.on('request', watch);
    const generate = async () => {
      await form.locator('input[value="生成"]').click();
      return field.inputValue();
    };
    const classes = { upper: /[A-Z]/, lower: /[a-z]/, digit: /[0-9]/, symbol: /[^A-Za-z0-9]/ };
    const made = new Set();
    for (let i = 0; i < 20; i++) {
      const password = await generate();
      assert.equal(password.length, 20);
      for (const [name, pattern] of Object.entries(classes)) assert.match(password, pattern, name);
      assert.match(password, /^[A-Za-z0-9!#$%&()*+,\-./:<=>?@[\]^_{|}]+$/);
      made.add(password);
    }
    assert.equal(made.size, 20);
    // Length and classes are chosen; each chosen class is there every time.
    await form.locator('#pwLength').fill('8');
    await form.locator('#pwSymbol').uncheck();
    await form.locator('#pwUpper').uncheck();
    for (let i = 0; i < 20; i++) {
      const password = await generate();
      assert.match(password, /^[a-z0-9]{8}$/);
      assert.match(password, /[a-z]/);
      assert.match(password, /[0-9]/);
    }
    // Digits alone, 12,800 of them: each of the ten comes about equally
    // often (1,280 expected; 200 is about six standard deviations).
    const counts = await main().evaluate(() => {
      const form = document.querySelector('input[name=Password]').form;
      document.getElementById('pwLower').checked = false;
      document.getElementById('pwLength').value = '64';
      const seen = new Array(10).fill(0);
      for (let i = 0; i < 200; i++) {
        qbMakePassword(form);
        for (const digit of form.Password.value) seen[Number(digit)]++;
      }
      document.getElementById('pwLower').checked = true;
      return seen;
    });
    assert.equal(counts.reduce((a, b) => a + b), 12800);
    for (const count of counts) assert.ok(Math.abs(count - 1280) < 200, `digit counts ${counts}`);
    await form.locator('#pwLength').fill('100');
    assert.equal((await generate()).length, 64);
    await form.locator('#pwLength').fill('3');
    assert.equal((await generate()).length, 8);
    await form.locator('#pwSymbol').check();
    await form.locator('#pwUpper').check();
    await form.locator('#pwLength').fill('24');
    const password = await generate();
    // The switch hides and shows the field.
    await form.locator('#pwShow').uncheck();
    assert.equal(await field.getAttribute('type'), 'password');
    await picture(page, 'pass-generator-hidden');
    await form.locator('#pwShow').check();
    assert.equal(await field.getAttribute('type'), 'text');
    await picture(page, 'pass-generator');
    assert.deepEqual(sent.map((r) => r.url()), [], 'generating sends nothing');

    await form.locator('input[name=ItemName]').fill('Generated');
    await managerReloaded(() => form.locator('input[type=submit]').click());
    page.off('request', watch);
    const post = sent.find((r) => r.method() === 'POST');
    assert.equal(new URLSearchParams(post.postData()).get('Password'), password);
    assert.equal(sent.filter((r) => r.method() === 'POST').length, 1);
    // What was stored is the password, as the copy shows.
    const block = main().locator('table[border="1"]', { hasText: 'Generated' });
    await block.locator('input[value="コピー"]').nth(1).click();
    const clipboard = path.join(server.portal, CLIPBOARD_FILE);
    assert.equal(await clipboardOnceItHolds(clipboard, password, 5000), password);
  });

  test('a refused form says which field and keeps what was typed', async () => {
    await openInMain(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    const form = main().locator('form');
    await form.locator('input[name=ItemName]').fill('長'.repeat(130));
    await form.locator('input[name=Password]').fill('typed secret');
    await Promise.all([main().waitForNavigation(), form.locator('input[type=submit]').click()]);
    const text = await main().locator('body').textContent();
    assert.ok(text.includes('アイテム名が長すぎます（260 バイト）。アイテム名は 255 バイトまで'), text);
    assert.ok(text.includes('全角文字なら 127 文字までです。'));
    assert.ok((await main().locator('textarea').inputValue()).includes('Password: typed secret'));
    await picture(page, 'pass-refused-item');
    // Its link leads back to the manager in the whole window.
    await managerReloaded(() => main().locator('a', { hasText: '元のページに戻る' }).click());
  });

  test('the item opens in its folder and its password is copied without being shown', async () => {
    await openInMain(await firstItemOf('仕事 & <私>'));
    const block = main().locator('table[border="1"]');
    assert.equal(await block.count(), 1);
    const text = await block.textContent();
    assert.ok(text.includes('山田 taro'));
    assert.ok(!text.includes('s3cret'), 'the password is never in the page');
    assert.ok(text.includes('*'.repeat(Buffer.from('s3cret & ', 'latin1').length + 4)));
    assert.equal(await block.locator('img').getAttribute('alt'), 'star.png');
    assert.equal(await block.locator('a[target=_blank]').first().getAttribute('href'), 'http://mail.example/');
    await picture(page, 'pass-manager-preview');

    const clipboard = path.join(server.portal, CLIPBOARD_FILE);
    const url = main().url();
    // The copy is answered with no content: the page stays as it is.
    const answer = page.waitForResponse((r) => r.url().includes('mode=Copy&obj=pass'));
    await block.locator('input[value="コピー"]').nth(1).click();
    assert.equal((await answer).status(), 204);
    assert.equal(await clipboardOnceItHolds(clipboard, 's3cret & 秘密', 5000), 's3cret & 秘密');
    assert.equal(main().url(), url);
    assert.equal(await main().locator('table[border="1"]').count(), 1);

    const both = page.waitForResponse((r) => r.url().includes('mode=Copy&obj=idpass'));
    await block.locator('input[value="ID+Pass コピー"]').click();
    assert.equal((await both).status(), 204);
    assert.equal(await fsp.readFile(clipboard, 'utf8'), '山田 taros3cret & 秘密');
  });

  test('the item is edited and moved, and shows after each', async () => {
    await openInMain(await firstItemOf('仕事 & <私>'));
    await openInMain(main().locator('a', { hasText: 'edit' }).first());
    const form = main().locator('form');
    assert.equal(await form.locator('input[name=ItemName]').inputValue(), 'メール "Mail"');
    assert.equal(await form.locator('input[name=Password]').inputValue(), 's3cret & 秘密');
    assert.equal(await form.locator('select[name=Icon]').inputValue(), 'star.png');
    assert.equal(await form.locator('textarea[name=Memo]').inputValue(), '一行目\n二行目 http://help.example/');
    await form.locator('input[name=ItemName]').fill('Webmail');
    await managerReloaded(() => form.locator('input[type=submit]').click());
    assert.deepEqual(await (await itemsOf('仕事 & <私>')).allTextContents(), ['Webmail']);
    assert.deepEqual(await main().locator('table[border="1"] b').allTextContents(), ['Webmail']);

    await managerReloaded(() =>
      main().locator('select[name^=select_]').selectOption({ label: '一般' }),
    );
    assert.deepEqual(await (await itemsOf('仕事 & <私>')).allTextContents(), []);
    assert.deepEqual(await (await itemsOf('一般')).allTextContents(), ['Generated', 'Webmail']);
    assert.equal(await (await itemsOf('一般')).first().isVisible(), true);
    // The moved item shows on the right, in its new folder; a reload of the
    // page the move led to repeats nothing.
    assert.ok((await main().locator('table[border="1"] b').allTextContents()).includes('Webmail'));
    assert.match(main().url(), /mode=ShowMain#\d{8}$/);
    await picture(page, 'pass-manager-moved');
  });

  test('the root password is changed only when both fields agree', async () => {
    await openInMain(tree().locator('a', { hasText: 'パスワード設定' }));
    const form = main().locator('form');
    await form.locator('input[name=newpass]').fill('new pass&1');
    await form.locator('input[name=newpassrewrite]').fill('new pass&2');
    // The alert holds the click until it is closed.
    let message;
    page.once('dialog', (alert) => {
      message = alert.message();
      alert.accept();
    });
    await form.locator('input[type=button]').click();
    assert.equal(message, MISMATCH);
    assert.equal(await form.locator('input[name=newpass]').inputValue(), '');

    await form.locator('input[name=newpass]').fill('new pass&1');
    await form.locator('input[name=newpassrewrite]').fill('new pass&1');
    await managerReloaded(() => form.locator('input[type=button]').click());
    // The password went in a form post, not into an address.
    const visited = await page.evaluate(() => performance.getEntriesByType('navigation')[0].name);
    assert.ok(!visited.includes('newpass'));
  });

  test('after the session ended a link in the frames leads out of them', async () => {
    // The logoff from elsewhere (it needs no session).
    assert.equal((await fetch(manager('logoff'))).status, 200);
    await openInMain(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    assert.ok((await main().locator('body').textContent()).includes('ログインが切れています'));
    await picture(page, 'pass-session-ended');
    await Promise.all([
      page.waitForEvent('framenavigated', (f) => f === page.mainFrame()),
      main().locator('a', { hasText: '元のページに戻る' }).click(),
    ]);
    await page.waitForLoadState('load');
    assert.match(page.url(), /index\.html$/);
    assert.equal(page.frames().length, 1);
    assert.equal(await loginForm().count(), 1);
  });

  test('after the logoff only the new root password opens the store', async () => {
    await page.goto(manager('logoff'), { waitUntil: 'load' });
    // The page says the login ended and leads back.
    assert.ok((await page.textContent('body')).includes('ログオフしました。'));
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.equal(await loginForm().count(), 1);
    await logIn('');
    assert.ok((await page.textContent('body')).includes(WRONG_PASSWORD_OR_DAMAGED));
    await logIn('new pass&1');
    assert.match(page.url(), /mode=ShowMgr$/);
    await tree().waitForLoadState('load');
    assert.deepEqual(await (await itemsOf('一般')).allTextContents(), ['Generated', 'Webmail']);
  });
});

describe('a copied password leaves the clipboard after the set delay', { timeout: 60_000 }, () => {
  const settings = fs.readFileSync(path.join(DEMO_DIR, SETTINGS_FILE), 'latin1');
  const demo = useDemoPage({
    extraArgs: ['--clipboard-command', `tee ${CLIPBOARD_FILE}`],
    portalFiles: { [SETTINGS_FILE]: Buffer.from(`${settings}\r\n[PASS]\r\nClipboardClearSeconds=2\r\n`, 'latin1') },
  });

  test('the clipboard holds the password, then nothing', async () => {
    const { server, page } = demo;
    const login = page.locator('form').filter({ has: page.locator('input[name=system][value=Pass]') });
    await follow(page, login.locator('input[type=submit]'));
    const main = () => page.frame({ name: 'mainFrame' });
    const tree = () => page.frame({ name: 'dirFrame' });
    await tree().waitForLoadState('load');
    await Promise.all([main().waitForNavigation(), tree().locator('a', { hasText: 'アイテムの新規作成' }).click()]);
    await main().locator('input[name=ItemName]').fill('Bank');
    await main().locator('input[name=Password]').fill('M\u00fcller-\u00e91');
    await Promise.all([
      page.waitForEvent('framenavigated', (f) => f === page.mainFrame()),
      main().locator('input[type=submit]').click(),
    ]);
    await page.waitForFunction(() => window.frames.mainFrame?.document?.querySelector('table[border="1"]'));
    const clipboard = path.join(server.portal, CLIPBOARD_FILE);
    const copied = Date.now();
    await main().locator('table[border="1"] input[value="コピー"]').nth(1).click();
    // The characters themselves, not the references the page posted.
    const password = 'M\u00fcller-\u00e91';
    assert.equal(await clipboardOnceItHolds(clipboard, password, copied + 1500 - Date.now()), password);
    assert.equal(await clipboardOnceItHolds(clipboard, '', copied + 5000 - Date.now()), '');
    assert.ok(Date.now() - copied >= 1900, 'not before the delay');
  });
});
