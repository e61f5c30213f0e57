// Stopping the server from the demo page: the stop link asks, and the
// answer decides whether the server ends after sending the page again.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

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

  test('answered Yes: the page comes back, then the server ends', async () => {
    const server = await startServer({ extraArgs: ['--answer', 'yes'] });
    try {
      const { page, response } = await clickStop(browser, server);
      assert.equal(response.status(), 200);
      assert.match(page.url(), /index\.html\?system=ENDSYSTEM$/);
      assert.equal(await page.getByRole('link', { name: STOP_TEXT }).count(), 1);
      const { code } = await withTimeout(server.exited, 5000, 'server did not end');
      assert.equal(code, 0);
      assert.match(server.output().stderr, /Quintabelleを終了しますか？ yes/);
    } finally {
      await server.stop();
    }
  });

  test('answered No: the page comes back and the server goes on', async () => {
    const server = await startServer({ extraArgs: ['--answer', 'no'] });
    try {
      const { response } = await clickStop(browser, server);
      assert.equal(response.status(), 200);
      const again = await fetch(new URL('index.html', server.url));
      assert.equal(again.status, 200);
      assert.match(server.output().stderr, /Quintabelleを終了しますか？ no/);
    } finally {
      await server.stop();
    }
  });
});
