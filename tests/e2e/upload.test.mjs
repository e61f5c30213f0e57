// An icon upload can only be an image: a file named x.html whose first
// bytes are a PNG's is refused in the browser, with the error page, and is
// never stored or served (as a page it would run in the origin of the
// password manager).
// Run: node --test tests/e2e/upload.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';

describe('icon upload on the demo portal', { timeout: 60_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  test('a page dressed as a PNG is refused and never served', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qb-upload-'));
    const picked = path.join(folder, 'x.html');
    const png = fs.readFileSync(path.join(server.portal, 'QuintabelleData', 'Icon', 'star.png'));
    fs.writeFileSync(picked, Buffer.concat([png, Buffer.from('<script>document.title="ran"</script>')]));

    const form = page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    await follow(page, form.locator('a', { hasText: '追加' }));
    await page.locator('input[name=path]').setInputFiles(picked);
    const [answer] = await Promise.all([
      page.waitForResponse((r) => r.request().method() === 'POST'),
      submit(page, page.locator('input[type=submit]')),
    ]);
    fs.rmSync(folder, { recursive: true, force: true });

    assert.equal(answer.status(), 400);
    assert.equal(answer.headers()['x-content-type-options'], 'nosniff');
    const text = await page.locator('body').innerText();
    assert.match(text, /ファイル名の拡張子が画像の種類と合いません。/);
    assert.match(text, /何も保存されていません。/);
    await screenshot(page, 'icon-upload-refused');
    assert.equal(fs.existsSync(path.join(server.portal, 'QuintabelleData', 'Icon', 'x.html')), false);

    // Nothing by that name is served, and no script of it ever ran.
    const served = await page.request.get(new URL('QuintabelleData/Icon/x.html', server.url).href);
    assert.equal(served.status(), 404);
    assert.notEqual(await page.title(), 'ran');

    // The way back leads to the portal page, which still works.
    await follow(page, page.locator('a', { hasText: '元のページに戻る' }));
    assert.match(page.url(), /index\.html$/);
  });
});
