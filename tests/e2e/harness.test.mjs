// Checks of the e2e harness itself (server.mjs): a fault here would make every
// browser test run against the wrong settings, leak servers or share profiles.
// Run: node --test tests/e2e/
import assert from 'node:assert/strict';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { CHROMIUM_ARGS, launchBrowser, rewriteSettings, SETTINGS_FILE, startServer } from './server.mjs';

const sjis = (hex) => Buffer.from(hex.replace(/\s+/g, ''), 'hex');
// "表示" in Shift-JIS: 95 5C 8E A6 -- its second byte is 0x5C ('\'), the byte
// that breaks naive text handling. "終了": 8F 49 97 B9.
const HYOJI = sjis('955c 8ea6');
const SHURYO = sjis('8f49 97b9');
const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'latin1') : p)));

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
const portOpen = (port) =>
  new Promise((resolve) => {
    const s = net.connect({ host: '127.0.0.1', port });
    s.once('connect', () => (s.destroy(), resolve(true)));
    s.once('error', () => resolve(false));
  });

describe('rewriteSettings', () => {
  const cases = [
    {
      name: 'sets both keys, keeps CRLF and Shift-JIS custom tags byte for byte',
      input: bytes('[SYSTEM]\r\nMY_PORTAL_DIR=.\r\nHTTP_PORT=8080\r\n[CUSTOMTAG]\r\nQUINTABELLE=', HYOJI, SHURYO, '\r\n'),
      want: bytes('[SYSTEM]\r\nMY_PORTAL_DIR=/tmp/p\r\nHTTP_PORT=4321\r\n[CUSTOMTAG]\r\nQUINTABELLE=', HYOJI, SHURYO, '\r\n'),
    },
    {
      name: 'keeps LF line ends and a file without a final line end',
      input: bytes('[SYSTEM]\nHTTP_PORT=8080\nMY_PORTAL_DIR=.'),
      want: bytes('[SYSTEM]\nHTTP_PORT=4321\nMY_PORTAL_DIR=/tmp/p'),
    },
    {
      name: 'only touches [SYSTEM]: same-named keys in other sections stay',
      input: bytes('[CUSTOMTAG]\nHTTP_PORT=', HYOJI, '\n[SYSTEM]\nHTTP_PORT=1\nMY_PORTAL_DIR=x\n[OTHER]\nMY_PORTAL_DIR=y\n'),
      want: bytes('[CUSTOMTAG]\nHTTP_PORT=', HYOJI, '\n[SYSTEM]\nHTTP_PORT=4321\nMY_PORTAL_DIR=/tmp/p\n[OTHER]\nMY_PORTAL_DIR=y\n'),
    },
    {
      name: 'matches keys and sections case-insensitively, keeps spacing before "=", ignores comments',
      input: bytes('[system]\n;HTTP_PORT=1\n  http_port =8080\nMy_Portal_Dir=..\\', SHURYO, '\n'),
      want: bytes('[system]\n;HTTP_PORT=1\n  http_port =4321\nMy_Portal_Dir=/tmp/p\n'),
    },
    {
      name: 'adds missing keys right under [SYSTEM]',
      input: bytes('[SYSTEM]\r\nOTHER=1\r\n[CUSTOMTAG]\r\nA=b\r\n'),
      want: bytes('[SYSTEM]\r\nHTTP_PORT=4321\r\nMY_PORTAL_DIR=/tmp/p\r\nOTHER=1\r\n[CUSTOMTAG]\r\nA=b\r\n'),
    },
    {
      name: 'adds a [SYSTEM] section when there is none',
      input: bytes('[CUSTOMTAG]\nA=b\n'),
      want: bytes('[SYSTEM]\nHTTP_PORT=4321\nMY_PORTAL_DIR=/tmp/p\n[CUSTOMTAG]\nA=b\n'),
    },
    {
      name: 'keeps a UTF-8 byte order mark in front of the first section',
      input: bytes('\xef\xbb\xbf[SYSTEM]\nHTTP_PORT=8080\nMY_PORTAL_DIR=.\n'),
      want: bytes('\xef\xbb\xbf[SYSTEM]\nHTTP_PORT=4321\nMY_PORTAL_DIR=/tmp/p\n'),
    },
  ];
  for (const { name, input, want } of cases) {
    test(name, () => {
      const got = rewriteSettings(input, { HTTP_PORT: 4321, MY_PORTAL_DIR: '/tmp/p' });
      assert.equal(got.toString('latin1'), want.toString('latin1'));
    });
  }

  test('writes a non-ASCII portal path as UTF-8 bytes', () => {
    const got = rewriteSettings(bytes('[SYSTEM]\nMY_PORTAL_DIR=.\n'), { MY_PORTAL_DIR: '/tmp/ポータル' });
    assert.deepEqual(got, Buffer.from('[SYSTEM]\nMY_PORTAL_DIR=/tmp/ポータル\n', 'utf8'));
  });
});

describe('launchBrowser', { timeout: 60_000 }, () => {
  test('each browser gets its own profile, removed on close, and the required flags', async () => {
    const browsers = [await launchBrowser(), await launchBrowser()];
    const seen = [];
    try {
      for (const browser of browsers) {
        const page = await browser.newPage();
        await page.goto('chrome://version');
        const info = await page.evaluate(() => ({
          profile: document.querySelector('#profile_path')?.textContent ?? '',
          commandLine: document.querySelector('#command_line')?.textContent ?? '',
        }));
        seen.push(info);
        assert.ok(path.isAbsolute(info.profile), `profile path: ${JSON.stringify(info.profile)}`);
        assert.ok(fs.existsSync(info.profile), 'profile folder exists while the browser runs');
        for (const flag of [...CHROMIUM_ARGS, '--headless']) {
          assert.ok(info.commandLine.split(/\s+/).includes(flag), `${flag} missing from: ${info.commandLine}`);
        }
      }
      assert.notEqual(seen[0].profile, seen[1].profile, 'two launches share a profile');
    } finally {
      for (const browser of browsers) await browser.close();
    }
    for (const { profile } of seen) {
      // chrome://version shows <user-data-dir>/Default.
      assert.equal(fs.existsSync(path.dirname(profile)), false, `profile left behind: ${profile}`);
    }
  });
});

// Small stand-in servers, written per test, to drive startServer() through the
// failures that are hard to get from the real one.
describe('startServer failures and stop()', { timeout: 60_000 }, () => {
  let dir;
  const settings = bytes('[SYSTEM]\nMY_PORTAL_DIR=.\nHTTP_PORT=1\n');

  before(async () => {
    dir = await fsp.mkdtemp(path.join(os.tmpdir(), 'quintabelle-e2e-fixture-'));
  });
  after(async () => {
    await fsp.rm(dir, { recursive: true, force: true });
  });

  // Writes an executable CommonJS script; it saves its pid, cwd and argv to <name>.json.
  async function fixture(name, body) {
    const file = path.join(dir, `${name}.cjs`);
    const record = path.join(dir, `${name}.json`);
    await fsp.writeFile(
      file,
      `#!${process.execPath}\n` +
        `require('fs').writeFileSync(${JSON.stringify(record)}, JSON.stringify(` +
        `{ pid: process.pid, cwd: process.cwd(), argv: process.argv.slice(2) }));\n` +
        body,
      { mode: 0o755 },
    );
    return { file, seen: () => JSON.parse(fs.readFileSync(record, 'utf8')) };
  }

  test('a server that exits at once: error carries its stderr and exit code; portal removed', async () => {
    const fake = await fixture('exits', `process.stderr.write('cannot read settings: boom\\n'); process.exit(3);\n`);
    await assert.rejects(startServer({ bin: fake.file, portalFiles: { [SETTINGS_FILE]: settings } }), (err) => {
      assert.match(err.message, /exited early \(code 3/);
      assert.match(err.message, /cannot read settings: boom/);
      return true;
    });
    const { cwd, argv } = fake.seen();
    assert.equal(fs.existsSync(cwd), false, `portal left behind: ${cwd}`);
    const settingsPath = path.join(cwd, SETTINGS_FILE);
    assert.deepEqual(argv, ['--settings', settingsPath, '--instance', argv[3], '--notify', 'console', '--answer', 'no']);
    assert.match(argv[3], new RegExp(`^e2e-${process.pid}-[0-9a-f]+$`));
  });

  test('a server that never listens (and ignores SIGTERM) is killed after the start timeout', async () => {
    const fake = await fixture('hangs', `process.on('SIGTERM', () => {}); setInterval(() => {}, 1000);\n`);
    await assert.rejects(
      startServer({ bin: fake.file, portalFiles: { [SETTINGS_FILE]: settings }, startTimeoutMs: 500 }),
      /did not listen on 127\.0\.0\.1:\d+ within 500 ms/,
    );
    const { pid, cwd } = fake.seen();
    assert.equal(alive(pid), false, 'hung server still running');
    assert.equal(fs.existsSync(cwd), false, `portal left behind: ${cwd}`);
  });

  test('stop() ends a server that ignores SIGTERM, frees its port and removes the portal', async () => {
    // Listens on the HTTP_PORT that the harness wrote into the settings file.
    const fake = await fixture(
      'stubborn',
      `const fs = require('fs');\n` +
        `const ini = fs.readFileSync(process.argv[3], 'latin1');\n` +
        `const port = Number(/^HTTP_PORT=(\\d+)/m.exec(ini)[1]);\n` +
        `process.on('SIGTERM', () => {});\n` +
        `require('net').createServer((s) => s.end()).listen(port, '127.0.0.1');\n`,
    );
    const server = await startServer({ bin: fake.file, portalFiles: { [SETTINGS_FILE]: settings } });
    const { pid } = fake.seen();
    assert.equal(await portOpen(server.port), true);
    const settingsSeen = fs.readFileSync(path.join(server.portal, SETTINGS_FILE), 'latin1');
    assert.match(settingsSeen, new RegExp(`^HTTP_PORT=${server.port}$`, 'm'));
    assert.match(settingsSeen, new RegExp(`^MY_PORTAL_DIR=${server.portal}$`, 'm'));

    const started = Date.now();
    await Promise.all([server.stop(), server.stop()]); // stop() twice is harmless
    assert.ok(Date.now() - started < 6000, 'stop() took too long');
    assert.equal(alive(pid), false, 'server still running after stop()');
    assert.equal(await portOpen(server.port), false, 'port still open after stop()');
    assert.equal(fs.existsSync(server.portal), false, 'portal left behind');
  });

  test('portalFiles may not point outside the portal', async () => {
    const fake = await fixture('unused', '');
    await assert.rejects(
      startServer({ bin: fake.file, portalFiles: { '../escape.txt': 'x', [SETTINGS_FILE]: settings } }),
      /leaves the portal folder/,
    );
  });

  test('a missing server binary is reported with how to build it', async () => {
    await assert.rejects(startServer({ bin: path.join(dir, 'no-such-binary') }), /not found or not executable[\s\S]*cmake/);
  });
});

describe('startServer with the real server on demo/', { timeout: 60_000 }, () => {
  test('two servers run side by side, each on its own port and portal; stop() ends each', async () => {
    const servers = [];
    try {
      servers.push(await startServer(), await startServer());
      const [a, b] = servers;
      assert.notEqual(a.port, b.port);
      assert.notEqual(a.portal, b.portal);
      for (const s of servers) {
        assert.equal(s.url, `http://127.0.0.1:${s.port}/`);
        const res = await fetch(new URL('index.html', s.url));
        assert.equal(res.status, 200, `GET index.html on ${s.url}`);
        await res.arrayBuffer();
      }
      await a.stop();
      assert.equal(await portOpen(a.port), false, 'first server still listening after stop()');
      assert.equal(fs.existsSync(a.portal), false, 'first portal left behind');
      assert.equal(await portOpen(b.port), true, 'stopping one server ended the other');
    } finally {
      for (const s of servers) await s.stop();
    }
  });
});
