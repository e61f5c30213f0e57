// The password block of the demo portal in Chromium: a wrong password is
// turned down, the initial one logs in with the session cookie, and the
// logoff ends the session.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { useDemoPage } from './demo_page.mjs';

const WRONG_PASSWORD = 'パスワードが違います。';
const ERROR = 'エラーが発生しました。';

describe('password block on the demo portal', { timeout: 60_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;

  before(() => ({ server, page } = demo));

  const loginForm = () => page.locator('form').filter({ has: page.locator('input[name=system][value=Pass]') });
  const manager = (mode) => new URL(`index.html?system=Pass&mode=${mode}`, server.url).href;
  const sessionCookie = async () => (await page.context().cookies()).find((c) => c.name === 'acc');

  async function logIn(password) {
    await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
    await loginForm().locator('input[name=rootpass]').fill(password);
    await Promise.all([page.waitForEvent('framenavigated'), loginForm().locator('input[type=submit]').click()]);
    await page.waitForLoadState('load');
  }

  test('a wrong password shows its page and sets no cookie', async () => {
    await logIn('not the password');
    assert.ok((await page.textContent('body')).includes(WRONG_PASSWORD));
    assert.equal(await page.title(), 'Quintabelle ポータル');  // the portal page's head
    assert.equal(await sessionCookie(), undefined);
  });

  test('the initial password logs in with a script-proof cookie', async () => {
    await logIn('');
    assert.match(page.url(), /index\.html\?system=Pass&mode=ShowMgr$/);
    const cookie = await sessionCookie();
    assert.ok(cookie, 'the login sets the cookie acc');
    assert.match(cookie.value, /^[@-|]{100}$/);
    assert.equal(cookie.httpOnly, true);
    assert.equal(cookie.sameSite, 'Strict');
    assert.equal(await page.evaluate(() => document.cookie), '');
    // The session lets the manager's modes in; the pages themselves are
    // not built yet and answer with the error page.
    assert.ok((await page.textContent('body')).includes(ERROR));
    assert.equal(await loginForm().count(), 0);
  });

  test('the logoff ends the session', async () => {
    await page.goto(manager('logoff'), { waitUntil: 'load' });
    assert.equal(await loginForm().count(), 1);
    await page.goto(manager('ShowMgr'), { waitUntil: 'load' });
    // Without a session the portal page itself comes back.
    assert.equal(await loginForm().count(), 1);
    assert.ok(!(await page.textContent('body')).includes(ERROR));
  });
});
