// The ToDo blocks of the demo portal in Chromium: add an entry with a
// colour and an icon, move it, edit it, delete it.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { useDemoPage, submit, follow } from './demo_page.mjs';

const sjis = new TextDecoder('shift_jis');

describe('ToDo list on the demo portal', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const form = (table) => page.locator('form').filter({ has: page.locator(`input[name=table][value=${table}]`) });
  // The entries of list layout 1, top first: text, colour and icon.
  const entries = () =>
    page.$$eval('p > table[border="1"]', (tables) =>
      tables.map((t) => {
        const font = t.querySelector('font');
        const img = t.querySelector('img');
        return {
          text: font.innerText.trim(),
          color: font.getAttribute('color'),
          icon: img ? img.getAttribute('src') : null,
          iconLoaded: img ? img.complete && img.naturalWidth > 0 : null,
        };
      }),
    );
  const store = () => sjis.decode(fs.readFileSync(path.join(server.portal, 'QuintabelleData', 'ToDo.log')));

  async function addEntry(table, text, color, icon) {
    const f = form(table);
    await f.locator('textarea[name=comment]').fill(text);
    await f.locator(`input[name=color][value="#${color}"]`).check();
    if (icon) await f.locator('select[name=icon]').selectOption(icon);
    await submit(page, f.locator('input[type=submit]'));
  }

  test('the forms offer the demo icons and both palettes', async () => {
    const options = await form('WRITE1').locator('select[name=icon] option').evaluateAll((o) => o.map((x) => x.value));
    assert.deepEqual(options, ['', 'alert.png', 'check.png', 'clock.png', 'star.png']);
    assert.equal(await form('WRITE2').locator('input[name=color][value="#DF0000"]').count(), 1);
    assert.deepEqual(await entries(), []);
  });

  test('an entry in Japanese with a colour and an icon is added on top', async () => {
    await addEntry('WRITE1', '牛乳を買う\n卵も', '77CCFF', 'star.png');
    // Entries made within one second share their hash, and the links of
    // both then act on the upper one; the moves below need two.
    await new Promise((resolve) => setTimeout(resolve, 1100));
    await addEntry('WRITE2', '電話する', 'DF0000', '');
    const list = await entries();
    assert.equal(list.length, 2);
    assert.deepEqual(list[0], { text: '電話する', color: 'DF0000', icon: null, iconLoaded: null });
    assert.deepEqual(list[1], {
      text: '牛乳を買う\n卵も',
      color: '77CCFF',
      icon: './QuintabelleData/Icon/star.png',
      iconLoaded: true,
    });
    assert.match(store(), /\r\nstar\.png\r\n77CCFF\r\nWRITE1\r\n牛乳を買う\r\n卵も\r\n<--EOM-->\r\n$/);
  });

  // After a move or a delete the address is the page's own, so a reload
  // shows the list again and changes nothing more.
  async function reloadChangesNothing() {
    assert.match(page.url(), /\/index\.html$/);
    const list = await entries();
    const stored = store();
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await entries(), list);
    assert.equal(store(), stored);
  }

  test('▲ and ▼ move an entry, and a reload moves nothing', async () => {
    await follow(page, page.locator('a', { hasText: '▲' }).nth(1));
    assert.deepEqual((await entries()).map((e) => e.text), ['牛乳を買う\n卵も', '電話する']);
    await reloadChangesNothing();
    await follow(page, page.locator('a', { hasText: '▼' }).first());
    assert.deepEqual((await entries()).map((e) => e.text), ['電話する', '牛乳を買う\n卵も']);
    await reloadChangesNothing();
  });

  test('edit shows the entry preselected and saves the change in place', async () => {
    await follow(page, page.locator('a', { hasText: 'edit' }).nth(1));
    assert.equal(await page.locator('input[name=mode]').getAttribute('value'), 'rewrite');
    assert.equal((await page.locator('textarea[name=comment]').inputValue()).trim(), '牛乳を買う\n卵も');
    assert.equal(await page.locator('select[name=icon]').inputValue(), 'star.png');
    assert.equal(await page.locator('input[name=color]:checked').getAttribute('value'), '#77CCFF');
    await page.locator('textarea[name=comment]').fill('牛乳を二本買う');
    await page.locator('input[name=color][value="#FF9966"]').check();
    await page.locator('select[name=icon]').selectOption('check.png');
    await submit(page, page.locator('input[type=submit]'));
    const list = await entries();
    assert.equal(list.length, 2);
    assert.deepEqual(list[1], {
      text: '牛乳を二本買う',
      color: 'FF9966',
      icon: './QuintabelleData/Icon/check.png',
      iconLoaded: true,
    });
  });

  test('del removes the entry, the store follows, and a reload deletes nothing more', async () => {
    await follow(page, page.locator('a', { hasText: 'del' }).first());
    assert.deepEqual((await entries()).map((e) => e.text), ['牛乳を二本買う']);
    assert.ok(!store().includes('電話する'));
    await reloadChangesNothing();
    await follow(page, page.locator('a', { hasText: 'del' }).first());
    assert.deepEqual(await entries(), []);
    assert.equal(store(), '');
  });

  test('the icon pages list the icons, and an uploaded icon is used on an entry', async () => {
    const preview = await demo.browser.newPage();
    await preview.goto(new URL('index.html?system=ToDo&mode=IconPreview', server.url).href);
    const shown = await preview.$$eval('img', (imgs) => imgs.map((i) => [i.getAttribute('alt'), i.naturalWidth]));
    assert.deepEqual(shown, [['alert.png', 16], ['check.png', 16], ['clock.png', 16], ['star.png', 16]]);
    await preview.close();

    // A file outside the portal, as a user picks one from their own folders.
    const picked = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qb-icon-')), 'new-icon.png');
    fs.copyFileSync(path.join(server.portal, 'QuintabelleData', 'Icon', 'star.png'), picked);
    await follow(page, form('WRITE1').locator('a', { hasText: '追加' }));
    await page.locator('input[name=path]').setInputFiles(picked);
    await submit(page, page.locator('input[type=submit]'));
    assert.deepEqual(
      fs.readFileSync(path.join(server.portal, 'QuintabelleData', 'Icon', 'new-icon.png')),
      fs.readFileSync(picked),
    );
    fs.rmSync(path.dirname(picked), { recursive: true, force: true });

    await addEntry('WRITE1', '新しいアイコン', '000000', 'new-icon.png');
    const [entry] = await entries();
    assert.deepEqual(entry, {
      text: '新しいアイコン',
      color: '000000',
      icon: './QuintabelleData/Icon/new-icon.png',
      iconLoaded: true,
    });
  });
});
