// What is typed comes back exactly, in Chromium: a leading line break kept
// by every edit page, links that end where the address ends, a character
// reference never split by the long-line break, names with characters
// whose Shift-JIS form reads back as another, and icon names refused at
// upload when they could not be shown.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, today, useDemoPage } from './demo_page.mjs';
import { DEMO_DIR } from './server.mjs';

describe('typed text comes back exactly', { timeout: 120_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;
  const { y, m, d } = today();
  const dayQuery = `year=${y}&month=${m}&day=${d}`;

  before(() => ({ server, page } = demo));

  const at = (name) => new URL(name, server.url).href;
  const home = () => page.goto(at('index.html'), { waitUntil: 'load' });
  const todoForm = () => page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
  const memoForm = () => page.locator('form').filter({ has: page.locator('input[name=system][value=Memo]') });

  async function saveDay(text) {
    await page.goto(at(`index.html?system=Cale&mode=edit&view=2&${dayQuery}`), { waitUntil: 'load' });
    if (text !== null) await page.locator('textarea[name=comment]').fill(text);
    await submit(page, page.locator('input[type=submit][value="保存"]'));
  }

  test('a diary day and a memo that start with a line break keep it when saved again', async () => {
    await saveDay('\nfirst line');
    await saveDay(null); // saved unchanged from its edit page
    await page.goto(at(`index.html?system=Cale&mode=edit&view=2&${dayQuery}`), { waitUntil: 'load' });
    assert.equal(await page.locator('textarea[name=comment]').inputValue(), '\nfirst line');

    await home();
    await memoForm().locator('input[name=subject]').fill('leading');
    await memoForm().locator('textarea[name=comment]').fill('\n\nbody');
    await submit(page, memoForm().locator('input[type=submit]'));
    const [memo] = await Promise.all([page.waitForEvent('popup'), page.locator('a', { hasText: 'leading.txt' }).click()]);
    await memo.waitForLoadState('load');
    await Promise.all([memo.waitForEvent('framenavigated'), memo.locator('input[type=submit][value="編集"]').click()]);
    await memo.waitForLoadState('load');
    assert.equal(await memo.locator('textarea[name=comment]').inputValue(), '\n\nbody');
    assert.equal(fs.readFileSync(path.join(server.portal, 'leading.txt'), 'latin1'), '\r\n\r\nbody');
    await memo.close();
  });

  test('an address in a text ends before the blank, quote or bracket after it', async () => {
    await saveDay('go http://ex.com/x now\nsee http://ex.com/?a=1&b=2 "http://ex.com/q" <http://ex.com/t>');
    const row = page.locator(`a[href="./index.html?system=Week&mode=edit&${dayQuery}"]`).locator('xpath=ancestor::tr[1]');
    const links = await row.locator('a[target=_blank]').evaluateAll((a) => a.map((x) => [x.getAttribute('href'), x.textContent]));
    assert.deepEqual(links, [
      ['http://ex.com/x', 'http://ex.com/x'],
      ['http://ex.com/?a=1&b=2', 'http://ex.com/?a=1&b=2'],
      ['http://ex.com/q', 'http://ex.com/q'],
      ['http://ex.com/t', 'http://ex.com/t'],
    ]);
    const shown = (await row.locator('td').nth(1).innerText()).replace(/\u00a0/g, ' ');
    assert.equal(shown, 'go http://ex.com/x now\nsee http://ex.com/?a=1&b=2 "http://ex.com/q" <http://ex.com/t>');
  });

  test('a character sent as a reference is never split by the long-line break', async () => {
    await home();
    const text = `${'r'.repeat(995)}😀tail`;
    await todoForm().locator('textarea[name=comment]').fill(text);
    await submit(page, todoForm().locator('input[type=submit]'));
    const first = await page.locator('p > table[border="1"] font').first().innerText();
    assert.equal(first.replace(/\s/g, ''), text);
  });

  test('a memo named with characters Shift-JIS only has look-alikes of opens as itself', async () => {
    await home();
    const names = ['plan 〜 May', 'dash — ‖ ¢ £ ¬'];
    for (const name of names) {
      await memoForm().locator('input[name=subject]').fill(name);
      await memoForm().locator('textarea[name=comment]').fill(`text of ${name}`);
      await submit(page, memoForm().locator('input[type=submit]'));
    }
    for (const name of names) {
      const link = page.locator('a', { hasText: `${name}.txt` });
      assert.equal(await link.count(), 1, name);
      const [memo] = await Promise.all([page.waitForEvent('popup'), link.click()]);
      await memo.waitForLoadState('load');
      assert.equal(await memo.locator('textarea[name=comment]').inputValue(), `text of ${name}`);
      assert.equal(await memo.locator('input[name=subject]').inputValue(), `${name}.txt`);
      await memo.close();
    }
    assert.ok(fs.existsSync(path.join(server.portal, 'plan 〜 May.txt')));
  });

  test('icon names that could not be shown are refused at upload with the reason', async () => {
    const png = fs.readFileSync(path.join(DEMO_DIR, 'icons', 'star.png'));
    for (const [name, reason] of [
      ['notes: todo.png', '「:」'],
      ['wave〜.png', null],
      [`${'あ'.repeat(58)}.png`, null],
    ]) {
      await page.goto(at('index.html?system=ToDo&mode=IconAddForm'), { waitUntil: 'load' });
      await page.locator('input[type=file]').setInputFiles({ name, mimeType: 'image/png', buffer: png });
      const [answer] = await Promise.all([page.waitForEvent('response', (r) => r.request().method() === 'POST'), page.locator('input[type=submit]').click()]);
      await page.waitForLoadState('load');
      if (reason) {
        assert.equal(answer.status(), 400, name);
        assert.ok((await page.locator('body').innerText()).includes(reason), name);
        continue;
      }
      assert.equal(answer.status(), 302, name);
      const img = page.locator(`img[alt="${name}"]`);
      await page.goto(at('index.html?system=ToDo&mode=IconPreview'), { waitUntil: 'load' });
      assert.equal(await img.evaluate((i) => i.complete && i.naturalWidth > 0), true, name);
    }
    await screenshot(page, 'exact-text-icon-list');
  });
});
