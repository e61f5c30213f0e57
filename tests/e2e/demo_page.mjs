// The demo portal open in Chromium for one describe block: a server on a
// temporary copy of demo/, a browser, and one page showing index.html.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';

import { REPO_ROOT, launchBrowser, startServer } from './server.mjs';

// Where the screenshots go (not tracked); look at them after a run.
export const SCREENSHOT_DIR = path.join(REPO_ROOT, 'test-results', 'e2e');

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

/** Today's date as the server sees it: both run on this machine in its time zone. */
export function today() {
  const now = new Date();
  return { y: now.getFullYear(), m: now.getMonth() + 1, d: now.getDate() };
}

/** Saves a screenshot of the page as SCREENSHOT_DIR/name.png and returns its path. */
export async function screenshot(page, name, options = {}) {
  fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
  const file = path.join(SCREENSHOT_DIR, `${name}.png`);
  await page.screenshot({ path: file, ...options });
  return file;
}
