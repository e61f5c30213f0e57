// Reusable harness for the end-to-end tests: runs the Quintabelle server on a
// throwaway copy of demo/ and launches Debian's Chromium headless through
// playwright-core. Only loopback addresses are used.
//
//   const server = await startServer();            // { url, port, portal, stop() }
//   const browser = await launchBrowser();         // playwright Browser
//   ...
//   await browser.close(); await server.stop();

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const DEMO_DIR = path.join(REPO_ROOT, 'demo');
export const SETTINGS_FILE = 'Quintabelle.ini';
export const CHROMIUM_PATH = '/usr/bin/chromium';

// Left out when copying demo/: the data folder of a portal that was run in
// place, and the demo's icons, which go into the fresh data folder instead.
const EXCLUDED_DEMO_ENTRIES = new Set(['quintabelledata', 'icons']);
const DEMO_ICONS = 'icons';
const ICON_FOLDER = path.join('QuintabelleData', 'Icon');

const START_TIMEOUT_MS = 10_000;
const STOP_GRACE_MS = 3_000;
const OUTPUT_LIMIT = 64 * 1024;

export const CHROMIUM_ARGS = Object.freeze([
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-quic',
  '--disable-sync',
]);

export function serverBinary() {
  // Resolved here: the server runs with the portal as its working folder.
  return path.resolve(process.env.QUINTABELLE_BIN || path.join(REPO_ROOT, 'build', 'quintabelle'));
}

/** A port on 127.0.0.1 that was free a moment ago (listen on port 0, then close). */
export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/**
 * Sets keys of the [SYSTEM] section of the settings file, keeping every other
 * byte as it was. The file may hold Shift-JIS text, so it is handled as latin1
 * (one char per byte, lossless); Shift-JIS never uses bytes below 0x40 as a
 * trail byte, so '=', '[', ']' and line ends can only be what they seem.
 * A key missing from [SYSTEM] is added right after the section header; a file
 * without [SYSTEM] gets one at the top. Line ends (CRLF or LF) are kept.
 *
 * @param {Buffer} bytes   the settings file
 * @param {Record<string, string>} values  e.g. { HTTP_PORT: '8123' }
 * @returns {Buffer}
 */
export function rewriteSettings(bytes, values) {
  let text = Buffer.from(bytes).toString('latin1');
  const BOM = '\xef\xbb\xbf';
  const bom = text.startsWith(BOM) ? BOM : '';
  text = text.slice(bom.length);
  const eol = text.includes('\r\n') ? '\r\n' : '\n';
  const lines = text.split(/\r?\n/);
  // split leaves a trailing '' when the file ends with a line end; keep it so.
  // Values are written as UTF-8 bytes (e.g. a path with non-ASCII characters).
  const wanted = new Map(
    Object.entries(values).map(([k, v]) => [k.toUpperCase(), Buffer.from(String(v), 'utf8').toString('latin1')]),
  );
  const pending = new Map(wanted);

  let section = null;
  let systemHeader = -1;
  for (let i = 0; i < lines.length; i++) {
    const header = /^\s*\[([^\]]*)\]/.exec(lines[i]);
    if (header) {
      section = header[1].trim().toUpperCase();
      if (section === 'SYSTEM' && systemHeader < 0) systemHeader = i;
      continue;
    }
    if (section !== 'SYSTEM') continue;
    const kv = /^(\s*)([^=;#\s][^=]*?)(\s*)=/.exec(lines[i]);
    if (!kv || !wanted.has(kv[2].toUpperCase())) continue;
    lines[i] = `${kv[1]}${kv[2]}${kv[3]}=${wanted.get(kv[2].toUpperCase())}`;
    pending.delete(kv[2].toUpperCase());
  }

  const added = [...pending].map(([k, v]) => `${k}=${v}`);
  if (added.length) {
    if (systemHeader >= 0) lines.splice(systemHeader + 1, 0, ...added);
    else lines.unshift('[SYSTEM]', ...added);
  }
  return Buffer.from(bom + lines.join(eol), 'latin1');
}

async function copyDemo(portal) {
  let entries;
  try {
    entries = await fsp.readdir(DEMO_DIR, { withFileTypes: true });
  } catch (err) {
    throw new Error(`e2e: cannot read the demo folder ${DEMO_DIR}: ${err.message}`);
  }
  for (const entry of entries) {
    if (EXCLUDED_DEMO_ENTRIES.has(entry.name.toLowerCase())) continue;
    await fsp.cp(path.join(DEMO_DIR, entry.name), path.join(portal, entry.name), { recursive: true });
  }
  // As scripts/demo.sh does for the demo run in place.
  const icons = path.join(DEMO_DIR, DEMO_ICONS);
  if (fs.existsSync(icons)) await fsp.cp(icons, path.join(portal, ICON_FOLDER), { recursive: true });
}

async function writePortalFiles(portal, portalFiles) {
  for (const [rel, content] of Object.entries(portalFiles)) {
    const dest = path.resolve(portal, rel);
    if (dest !== portal && !dest.startsWith(portal + path.sep)) {
      throw new Error(`e2e: portalFiles path leaves the portal folder: ${rel}`);
    }
    await fsp.mkdir(path.dirname(dest), { recursive: true });
    await fsp.writeFile(dest, content);
  }
}

function tryConnect(port) {
  return new Promise((resolve) => {
    const sock = net.connect({ host: '127.0.0.1', port });
    const done = (ok) => {
      sock.destroy();
      resolve(ok);
    };
    sock.setTimeout(500, () => done(false));
    sock.once('connect', () => done(true));
    sock.once('error', () => done(false));
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function collector() {
  let text = '';
  return {
    push(chunk) {
      text += chunk.toString('utf8');
      if (text.length > OUTPUT_LIMIT) text = text.slice(-OUTPUT_LIMIT);
    },
    get text() {
      return text;
    },
  };
}

// Safety net: a test process that dies before stop() must not leave servers
// running or portal copies behind.
const live = new Set();
process.once('exit', () => {
  for (const s of live) {
    try {
      s.child.kill('SIGKILL');
    } catch {}
    try {
      fs.rmSync(s.portal, { recursive: true, force: true });
    } catch {}
  }
});

/**
 * Starts the server on a temp copy of demo/ (without demo/QuintabelleData).
 *
 * @param {object} [options]
 * @param {Record<string, string|Uint8Array>} [options.portalFiles]
 *   extra files to write into the portal folder, by path relative to it; they
 *   are written after demo/ is copied, so they may replace demo files. The
 *   settings file's HTTP_PORT and MY_PORTAL_DIR are set afterwards in any case.
 * @param {string[]} [options.extraArgs]  more command-line arguments for the server
 * @param {number} [options.startTimeoutMs]  how long to wait for the port (default 10 s)
 * @param {string} [options.bin]  server binary (default: env QUINTABELLE_BIN, else build/quintabelle)
 * @returns {Promise<{url: string, port: number, portal: string, bin: string,
 *   output: () => {stdout: string, stderr: string}, stop: () => Promise<void>}>}
 */
export async function startServer({
  portalFiles = {},
  extraArgs = [],
  startTimeoutMs = START_TIMEOUT_MS,
  bin = serverBinary(),
} = {}) {
  try {
    await fsp.access(bin, fs.constants.X_OK);
  } catch {
    throw new Error(
      `e2e: server binary not found or not executable: ${bin}\n` +
        '  build it with: cmake -S . -B build && cmake --build build   (or set QUINTABELLE_BIN)',
    );
  }

  const portal = await fsp.mkdtemp(path.join(os.tmpdir(), 'quintabelle-e2e-'));
  try {
    await copyDemo(portal);
    await writePortalFiles(portal, portalFiles);
    const settingsPath = path.join(portal, SETTINGS_FILE);
    const original = await fsp.readFile(settingsPath).catch((err) => {
      throw new Error(`e2e: no settings file in the portal (${settingsPath}): ${err.message}`);
    });

    // The port is free when picked but another process may take it before the
    // server binds it; if the server then fails to start, try a new port.
    let lastError;
    for (let attempt = 0; attempt < 3; attempt++) {
      const port = await freePort();
      await fsp.writeFile(settingsPath, rewriteSettings(original, { HTTP_PORT: port, MY_PORTAL_DIR: portal }));
      try {
        return await launch({ bin, portal, port, settingsPath, extraArgs, startTimeoutMs });
      } catch (err) {
        lastError = err;
        if (!err.portTaken) break;
      }
    }
    throw lastError;
  } catch (err) {
    await fsp.rm(portal, { recursive: true, force: true });
    throw err;
  }
}

async function launch({ bin, portal, port, settingsPath, extraArgs, startTimeoutMs }) {
  const instance = `e2e-${process.pid}-${randomBytes(4).toString('hex')}`;
  const args = ['--settings', settingsPath, '--instance', instance, '--notify', 'console', '--answer', 'no', ...extraArgs];
  // The single-instance lock file goes to the portal and is removed with it.
  const env = { ...process.env, XDG_RUNTIME_DIR: portal };
  const child = spawn(bin, args, { cwd: portal, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const stdout = collector();
  const stderr = collector();
  child.stdout.on('data', (c) => stdout.push(c));
  child.stderr.on('data', (c) => stderr.push(c));
  // A server left running (a test that never called stop(), or timed out) must
  // not keep the test process alive; the 'exit' hook above then kills it.
  child.unref();
  child.stdout.unref();
  child.stderr.unref();

  let exitInfo = null;
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => {
      exitInfo = { code, signal };
      resolve(exitInfo);
    });
    child.once('error', (err) => {
      exitInfo = { code: null, signal: null, error: err };
      resolve(exitInfo);
    });
  });

  const describe = () =>
    `command: ${bin} ${args.join(' ')}\n--- server stderr ---\n${stderr.text}\n--- server stdout ---\n${stdout.text}`;

  const record = { child, portal };
  live.add(record);

  const deadline = Date.now() + startTimeoutMs;
  for (;;) {
    if (exitInfo) {
      live.delete(record);
      const why = exitInfo.error
        ? `could not be started (${exitInfo.error.message})`
        : `exited early (code ${exitInfo.code}, signal ${exitInfo.signal})`;
      const err = new Error(`e2e: server ${why} before listening on 127.0.0.1:${port}\n${describe()}`);
      err.portTaken = /address already in use|EADDRINUSE/i.test(stderr.text + stdout.text);
      throw err;
    }
    if (await tryConnect(port)) break;
    if (Date.now() > deadline) {
      await kill(child, exited);
      live.delete(record);
      throw new Error(`e2e: server did not listen on 127.0.0.1:${port} within ${startTimeoutMs} ms\n${describe()}`);
    }
    await sleep(100);
  }

  let stopping = null;
  const stop = () => {
    stopping ??= (async () => {
      await kill(child, exited);
      live.delete(record);
      await fsp.rm(portal, { recursive: true, force: true });
    })();
    return stopping;
  };

  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    portal,
    bin,
    output: () => ({ stdout: stdout.text, stderr: stderr.text }),
    // Resolves with { code, signal } once the server has ended by itself or been stopped.
    exited,
    stop,
  };
}

async function kill(child, exited) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.ref(); // keep this process alive until the server has gone
  child.kill('SIGTERM');
  const timers = [];
  const gaveUp = new Promise((resolve) => {
    timers.push(setTimeout(() => child.kill('SIGKILL'), STOP_GRACE_MS));
    timers.push(setTimeout(() => resolve('gave up'), STOP_GRACE_MS + 5_000));
  });
  const outcome = await Promise.race([exited, gaveUp]);
  timers.forEach(clearTimeout);
  if (outcome === 'gave up') {
    child.unref();
    throw new Error(`e2e: server pid ${child.pid} did not exit after SIGTERM and SIGKILL`);
  }
}

/**
 * Launches Debian's Chromium headless with playwright-core. Playwright gives
 * each launch a fresh temporary --user-data-dir and deletes it on
 * browser.close() (it refuses a --user-data-dir in args for a non-persistent
 * browser), so no profile is shared between runs.
 *
 * @param {import('playwright-core').LaunchOptions} [options]  merged over the defaults
 * @returns {Promise<import('playwright-core').Browser>}
 */
export async function launchBrowser(options = {}) {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    chromiumSandbox: false,
    ...options,
    args: [...CHROMIUM_ARGS, ...(options.args ?? [])],
  });
}
