// The demo portal open in Chromium for one describe block: a server on a
// temporary copy of demo/, a browser, and one page showing index.html.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';

import { launchBrowser, startServer } from './server.mjs';

/**
 * Registers the hooks that open and close the demo page; call it inside a
 * describe block. The returned object gets server, browser and page once
 * the block's first before hook has run. serverOptions go to startServer.
 */
export function useDemoPage(serverOptions = {}) {
  const demo = {};
  before(async () => {
    demo.server = await startServer(serverOptions);
    demo.browser = await launchBrowser();
    demo.page = await demo.browser.newPage();
    await demo.page.goto(new URL('index.html', demo.server.url).href, { waitUntil: 'load' });
  });
  after(async () => {
    await demo.browser?.close();
    await demo.server?.stop();
  });
  return demo;
}

/** Clicks a submit button and waits for the page the redirect after the post brings. */
export async function submit(page, button) {
  await Promise.all([page.waitForEvent('framenavigated'), button.click()]);
  await page.waitForLoadState('load');
  assert.match(page.url(), /index\.html$/);
}

/** Follows a link and waits for the page it brings. */
export async function follow(page, link) {
  await Promise.all([page.waitForEvent('framenavigated'), link.click()]);
  await page.waitForLoadState('load');
}
