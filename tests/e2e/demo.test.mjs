// The demo portal, served by the real server and opened in headless Chromium.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { DEMO_DIR, launchBrowser, startServer } from './server.mjs';

const STOP_HREF = './index.html?system=ENDSYSTEM';
const STOP_TEXT = 'Quintabelleの終了';

// The title as written in demo/index.html (a Shift-JIS file), decoded here
// independently of the browser, so the test follows edits to the demo page.
function demoTitle() {
  const html = new TextDecoder('shift_jis').decode(fs.readFileSync(path.join(DEMO_DIR, 'index.html')));
  const m = /<title>([^<]*)<\/title>/i.exec(html);
  return m ? m[1].trim() : null;
}

describe('demo portal index.html in Chromium', { timeout: 60_000 }, () => {
  let server;
  let browser;
  let page;
  let response;

  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
    page = await browser.newPage();
    response = await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('is served with status 200 as an HTML document', async () => {
    assert.ok(response, 'navigation produced no response');
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'] ?? '', /^text\/html\b/i);
    assert.equal(await page.evaluate(() => document.contentType), 'text/html');
  });

  test('is decoded as Shift_JIS, so its Japanese text is not garbled', async () => {
    // A charset in the Content-Type header would win over the page's own
    // <meta charset>; anything but Shift_JIS here means mojibake for the user.
    assert.equal(await page.evaluate(() => document.characterSet), 'Shift_JIS');
    const expected = demoTitle();
    assert.ok(expected, 'demo/index.html has no <title>');
    assert.equal(await page.title(), expected);
    const bodyText = await page.evaluate(() => document.body?.textContent ?? '');
    assert.ok(!bodyText.includes('\uFFFD'), 'page text has undecodable bytes (U+FFFD)');
  });

  test(`has the stop link <a href="${STOP_HREF}">${STOP_TEXT}</a>`, async () => {
    const links = await page.$$eval('a', (anchors) =>
      anchors.map((a) => ({ href: a.getAttribute('href'), text: a.textContent })),
    );
    const stopLinks = links.filter((l) => l.href === STOP_HREF);
    assert.ok(
      stopLinks.length > 0,
      `no <a> with href exactly ${JSON.stringify(STOP_HREF)}; links on the page: ${JSON.stringify(links.slice(0, 30))}`,
    );
    assert.ok(
      stopLinks.some((l) => l.text.trim() === STOP_TEXT),
      `stop link text is not ${JSON.stringify(STOP_TEXT)}: ${JSON.stringify(stopLinks.map((l) => l.text))}`,
    );
  });
});
