// The password manager's folder tree in Chromium, with more folders than
// the window holds: the mouse wheel scrolls the tree to the last one, and a
// folder that holds items is renamed and deleted from the folder itself.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { screenshot, useDemoPage } from './demo_page.mjs';

const FOLDERS = 32;

describe('folder tree of the password manager', { timeout: 120_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const tree = () => page.frame({ name: 'dirFrame' });
  const main = () => page.frame({ name: 'mainFrame' });
  const at = (query) => new URL(`index.html${query}`, server.url).href;
  // A form post in the session of the page (ASCII only: the form is sent
  // as UTF-8 here, the server reads Shift-JIS).
  const post = (form) => page.request.post(at(''), { form: { system: 'Pass', ...form }, maxRedirects: 0 });

  async function openManager() {
    await page.goto(at('?system=Pass&mode=ShowMgr'), { waitUntil: 'load' });
    await page.waitForFunction(() =>
      ['dirFrame', 'mainFrame'].every((n) => window.frames[n]?.document?.readyState === 'complete'),
    );
  }

  async function openInMain(link) {
    const href = await link.evaluate((e) => e.closest('a').href);
    await Promise.all([main().waitForURL(href, { waitUntil: 'load' }), link.click()]);
  }

  test('the wheel scrolls a tree taller than the window to its last folder', async () => {
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.goto(at(''), { waitUntil: 'load' });
    const login = page.locator('form').filter({ has: page.locator('input[name=rootpass]') });
    await Promise.all([page.waitForEvent('framenavigated'), login.locator('input[type=submit]').click()]);
    for (let i = 1; i <= FOLDERS; i++) {
      const answer = await post({ mode: 'CreateNewDir', newdir: `folder${String(i).padStart(2, '0')}` });
      assert.ok(answer.status() < 400, `folder ${i}: ${answer.status()}`);
    }
    await openManager();
    const last = tree().locator('a:text-is("□一般")');
    assert.equal(await last.count(), 1);
    const box = () => last.boundingBox();
    assert.ok((await box()).y > 800, 'the default folder starts below the window');
    await page.mouse.move(100, 400);
    for (let turn = 0; turn < 20 && (await box()).y > 780; turn++) {
      await page.mouse.wheel(0, 400);
      await page.waitForTimeout(100);
    }
    assert.ok((await box()).y < 780, `the default folder is scrolled into the window (${(await box()).y})`);
    await screenshot(page, 'folder-tree-scrolled');
    await openInMain(last);
  });

  test('a folder with items is renamed and deleted from its own page', async () => {
    // An item in folder01 (the store keeps folders in the order made).
    await openManager();
    await openInMain(tree().locator('a', { hasText: 'アイテムの新規作成' }));
    const form = main().locator('form');
    await form.locator('input[name=ItemName]').fill('mail');
    await form.locator('select[name=Dir]').selectOption({ label: 'folder01' });
    await Promise.all([page.waitForEvent('framenavigated', (f) => f === page.mainFrame()), form.locator('input[type=submit]').click()]);
    await openManager();
    const folderPage = tree().locator('a', { hasText: '[開く]' });
    assert.equal(await folderPage.count(), 1, 'only the folder with items has the link beside it');
    await openInMain(folderPage);
    await main().locator('input[name=dirname]').fill('folder01-renamed');
    await Promise.all([page.waitForEvent('framenavigated', (f) => f === page.mainFrame()), main().locator('input[value="フォルダ名変更"]').click()]);
    await openManager();
    assert.equal(await tree().locator('a:text-is("□folder01-renamed")').count(), 1);
    await openInMain(tree().locator('a', { hasText: '[開く]' }));
    page.once('dialog', (question) => question.accept());
    await Promise.all([page.waitForEvent('framenavigated', (f) => f === page.mainFrame()), main().locator('input[value="フォルダ削除"]').click()]);
    await openManager();
    assert.equal(await tree().locator('a:text-is("□folder01-renamed")').count(), 0);
    assert.equal(await tree().locator('a', { hasText: '[開く]' }).count(), 0);
  });
});
