// The demo portal as a newcomer first sees it, at 1280 × 800 with Japanese
// fonts: every block readable, nothing wider than the window, no missing
// file. The screenshots land in test-results/e2e/ to be looked at.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { follow, screenshot, submit, useDemoPage } from './demo_page.mjs';

const VIEWPORT = { width: 1280, height: 800 };

// WCAG contrast of two CSS colours "rgb(r, g, b)" (alpha ignored).
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b2] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe('the demo portal at 1280 × 800', { timeout: 90_000 }, () => {
  const demo = useDemoPage();
  let server;
  let page;
  const failed = [];

  before(async () => {
    ({ server, page } = demo);
    page.on('response', (r) => {
      if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`);
    });
    await page.setViewportSize(VIEWPORT);
    await page.reload({ waitUntil: 'load' });
  });

  const widths = () => page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);

  test('every block has a short introduction', async () => {
    const blocks = await page.$$eval('.block', (els) =>
      els.map((b) => [b.querySelector('h2')?.textContent, b.querySelector('.intro')?.textContent.length ?? 0]),
    );
    assert.equal(blocks.length, 5);
    for (const [title, intro] of blocks) assert.ok(intro > 20, `${title}: no introduction`);
    await screenshot(page, 'demo-empty');
  });

  test('entries in the preset colour read on their ground, with a long line in the week', async () => {
    const form = page.locator('form').filter({ has: page.locator('input[name=table][value=WRITE1]') });
    await form.locator('textarea[name=comment]').fill('既定の色のままの ToDo');
    await submit(page, form.locator('input[type=submit]'));
    // The entries' texts; the palette's own squares are left out.
    const colours = await page.$$eval('.todo font[color]', (fonts) =>
      fonts.filter((f) => f.textContent.trim() !== '■').map((f) => {
        let ground = 'rgba(0, 0, 0, 0)';
        for (let e = f; e && /rgba\(.*, 0\)|transparent/.test(ground); e = e.parentElement)
          ground = getComputedStyle(e).backgroundColor;
        return [f.textContent.trim(), getComputedStyle(f).color, ground];
      }),
    );
    assert.ok(colours.length >= 2, JSON.stringify(colours));
    for (const [text, fg, bg] of colours)
      assert.ok(contrast(fg, bg) >= 4.5, `${text}: ${fg} on ${bg} is hard to read`);

    // A day text with one unbroken run of 600 characters.
    const day = page.locator('a[href*="system=Week&mode=edit"]').first();
    await follow(page, day);
    await page.locator('textarea[name=comment]').fill('長い行' + 'あ'.repeat(300) + 'x'.repeat(300));
    await submit(page, page.locator('input[type=submit]'));
    const [scrollWidth, width] = await widths();
    assert.ok(scrollWidth <= width, `the page is ${scrollWidth} px wide in a ${width} px window`);
    await screenshot(page, 'demo-with-entries');
    await screenshot(page, 'demo-with-entries-full', { fullPage: true });
  });

  test('the pages the blocks open fit the window as well', async () => {
    const open = async (query, name) => {
      await page.goto(new URL(`index.html?${query}`, server.url).href, { waitUntil: 'load' });
      const [scrollWidth, width] = await widths();
      assert.ok(scrollWidth <= width, `${name}: ${scrollWidth} px wide`);
      await screenshot(page, name);
    };
    const hash = await page.$eval('a[href*="mode=edit&hash="]', (a) => new URL(a.href).searchParams.get('hash'));
    await open(`system=ToDo&mode=edit&hash=${hash}`, 'todo-edit');
    await open('system=ToDo&mode=IconAddForm', 'icon-add');
    await open('system=Cale&mode=edit&view=1&year=2026&month=1&day=5', 'day-entry');
  });

  test('the favicon is served and loads as an image; no file the page asks for is missing', async () => {
    await page.goto(new URL('index.html', server.url).href, { waitUntil: 'load' });
    const icon = await page.evaluate(async () => {
      const img = new Image();
      img.src = '/favicon.ico';
      await img.decode();
      return [(await fetch('/favicon.ico')).status, img.naturalWidth > 0];
    });
    assert.deepEqual(icon, [200, true]);
    assert.deepEqual(failed, []);
  });
});
