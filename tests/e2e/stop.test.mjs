// Stopping the server from the demo page: the stop link asks, and the
// answer decides whether the server ends, with a page that says so, or
// goes on, with the browser back on the page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { screenshot } from './demo_page.mjs';
import { launchBrowser, startServer } from './server.mjs';

const STOP_TEXT = 'Quintabelleの終了';

async function clickStop(browser, server) {
  const page = await browser.newPage();
  await page.goto(new URL('index.html', server.url).href);
  const [response] = await Promise.all([
    page.waitForNavigation(),
    page.getByRole('link', { name: STOP_TEXT }).click(),
  ]);
  return { page, response };
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

describe('stop link', { timeout: 60_000 }, () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('answered Yes: a page says Quintabelle has ended, then the server ends', async () => {
    const server = await startServer({ extraArgs: ['--answer', 'yes'] });
    try {
      const { page, response } = await clickStop(browser, server);
      assert.equal(response.status(), 200);
      assert.equal(await page.locator('h1').textContent(), 'Quintabelleを終了しました');
      assert.equal(await page.getByRole('link', { name: STOP_TEXT }).count(), 0);
      assert.equal(await page.locator('img').count(), 0);
      await screenshot(page, 'stop-ended');
      const { code } = await withTimeout(server.exited, 5000, 'server did not end');
      assert.equal(code, 0);
      assert.match(server.output().stderr, /Quintabelleを終了しますか？ yes/);
    } finally {
      await server.stop();
    }
  });

  test('answered No: back on the page without the command, so a reload asks nothing', async () => {
    const server = await startServer({ extraArgs: ['--answer', 'no'] });
    try {
      const { page, response } = await clickStop(browser, server);
      await page.waitForLoadState('load');
      assert.ok(response.request().redirectedFrom(), 'answered with a redirect');
      assert.match(page.url(), /\/index\.html$/);
      assert.equal(await page.getByRole('link', { name: STOP_TEXT }).count(), 1);
      await page.reload({ waitUntil: 'load' });
      assert.equal(server.output().stderr.match(/Quintabelleを終了しますか？/g).length, 1);
    } finally {
      await server.stop();
    }
  });
});
