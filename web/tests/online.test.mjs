// Online from the page: the real match server (rotorvex-server --web) serves the page and relays
// its datagrams over a WebSocket. A page hosts and a native headless program joins by the code;
// a native host and a page joiner; two pages. Each side flies and fires for over 20 s, the host
// pauses with Escape, and both net logs replay to the same last confirmed frame. A page whose
// WebSocket the server drops mid-match says the connection is lost. All on the loopback address.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { openGame, sleep, tap, waitForScene } from './support/browser.mjs';
import { launchOnlineBrowser, startMatchServer } from './support/match_server.mjs';
import { nativeBuild, removeFolder, scratchFolder, waitForMatch } from './support/programs.mjs';

const program = join(nativeBuild, 'rotorvex');
// Passes of flying and firing: over 20 s at 70 a second.
const FlyingPasses = 1500;

// A native headless program in its own folder; resolves with { code, stderr } when it ends.
function runNative(dir, args, script) {
  writeFileSync(join(dir, 'run.script'), script);
  return new Promise((resolve) => {
    execFile(program, ['--headless', '--data', join(dir, 'data'), '--script', 'run.script', '--net-log', 'net.log', ...args],
      { cwd: dir, timeout: 120000 }, (error, stdout, stderr) => resolve({ code: error ? (error.code ?? -1) : 0, stderr }));
  });
}

function netReplay(dir, log) {
  const path = join(dir, 'replayed.log');
  writeFileSync(path, log);
  return new Promise((resolve) => {
    execFile(program, ['--headless', '--net-replay', path], { cwd: dir, timeout: 60000 }, (error, stdout, stderr) =>
      resolve({ code: error ? (error.code ?? -1) : 0, stdout, stderr }));
  });
}

// The page's own errors: not the program's lines, which it prints to the console's error stream.
const pageErrors = (errors) => errors.filter((text) => !text.startsWith('rotorvex: '));

const waitFor = (page, test, argument, timeout = 30000) => page.waitForFunction(test, { timeout, polling: 50 }, argument);

// A page's side of a match: flies and fires with one set of keys for `seconds`.
async function flyAndFire(page, keys, seconds) {
  for (const key of keys) await page.keyboard.down(key);
  await sleep(seconds * 1000);
  for (const key of keys) await page.keyboard.up(key);
}

const HostKeys = ['d', 'w', 'Tab'];
const JoinerKeys = ['ArrowLeft', 'ArrowDown', 'Enter'];

// A page that hosts: through the title into "New Game", waiting for player 2; its code.
async function hostingPage(browser, server) {
  const { page, errors } = await openGame(browser, server.web + '/?host');
  await waitFor(page, () => window.rvx.net.code.length === 9);
  await waitForScene(page, 'title');
  await page.click('#begin');
  await tap(page, 'Enter');
  await waitForScene(page, 'menu');
  await tap(page, 'Enter');
  return { page, errors, code: await page.evaluate(() => window.rvx.net.code) };
}

async function joiningPage(browser, server, code) {
  const { page, errors } = await openGame(browser, server.web + '/?join=' + code);
  await waitForScene(page, 'title');
  await page.click('#begin');
  await tap(page, 'Enter');
  return { page, errors };
}

const NativeJoiner = `until title\npress enter\nuntil play\ndown left\ndown enter\nwait ${FlyingPasses}\nup left\nup enter\n` +
  'until netwait\nstate paused.json\nuntil notice\nwait 2\npress enter\nwait 10\n';
const NativeHost = `until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\ndown tab\nwait ${FlyingPasses}\n` +
  'up d\nup tab\npress esc\nuntil menu\nstate paused.json\nwait 20\nend\n';

describe('online from the page', { concurrency: false }, () => {
  let server, browser, dir;
  before(async () => {
    server = await startMatchServer();
    browser = await launchOnlineBrowser();
    dir = scratchFolder('online');
  });
  after(async () => {
    await browser?.close();
    server?.process.kill('SIGTERM');
    removeFolder(dir);
  });

  async function expectSameReplay(first, second) {
    const [a, b] = [await netReplay(dir, first), await netReplay(dir, second)];
    assert.equal(a.code, 0, a.stderr);
    assert.equal(b.code, 0, b.stderr);
    assert.match(a.stdout, /^net replay: frame \d+ checksum [0-9a-f]{16}/);
    assert.equal(a.stdout, b.stdout);
  }

  test('a page hosts and a native program joins by its code', { timeout: 120000 }, async () => {
    const host = await hostingPage(browser, server);
    const joined = runNative(dir, ['--join', host.code, '--server', server.udp], NativeJoiner);
    await waitForScene(host.page, 'play', 30000);
    assert.equal(await host.page.evaluate(() => window.rvx.net.path), 'relayed');
    await flyAndFire(host.page, HostKeys, FlyingPasses / 70 + 1);
    await tap(host.page, 'Escape');
    await waitForScene(host.page, 'menu');
    await sleep(500);
    const log = Buffer.from(await host.page.evaluate(() => Array.from(window.rvx.netLog())));
    await tap(host.page, 'Escape');  // Quit: the joiner hears the host has left
    const joiner = await joined;
    assert.equal(joiner.code, 0, joiner.stderr);
    assert.match(joiner.stderr, /rotorvex: connected relayed, round trip \d+ ms/);
    await expectSameReplay(log, readFileSync(join(dir, 'net.log')));
    assert.deepEqual(pageErrors(host.errors), []);
    await host.page.close();
  });

  test('a native program hosts and a page joins by its code', { timeout: 120000 }, async () => {
    const hostDir = scratchFolder('online-host');
    try {
      writeFileSync(join(hostDir, 'run.script'), NativeHost);
      const child = spawn(program, ['--headless', '--data', join(hostDir, 'data'), '--script', 'run.script', '--net-log', 'net.log',
        '--host', '0', '--server', server.udp], { cwd: hostDir, stdio: ['ignore', 'ignore', 'pipe'] });
      let errors = '';
      child.stderr.on('data', (chunk) => { errors += chunk; });
      const ended = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
      const code = (await waitForMatch(() => errors, /match code (\S{9})/, 20000))[1];
      const joiner = await joiningPage(browser, server, code);
      await waitForScene(joiner.page, 'play', 30000);
      await flyAndFire(joiner.page, JoinerKeys, FlyingPasses / 70);
      assert.equal(await ended, 0, errors);
      assert.match(errors, /rotorvex: connected relayed/);
      await waitForScene(joiner.page, 'notice', 20000);
      const log = Buffer.from(await joiner.page.evaluate(() => Array.from(window.rvx.netLog())));
      await expectSameReplay(readFileSync(join(hostDir, 'net.log')), log);
      assert.deepEqual(pageErrors(joiner.errors), []);
      await joiner.page.close();
    } finally {
      removeFolder(hostDir);
    }
  });

  // Each page in a browser of its own: a browser gives its keys to the one page in front, and a
  // page that loses the keyboard lets its keys go.
  test('two pages play each other', { timeout: 120000 }, async () => {
    const second = await launchOnlineBrowser();
    const host = await hostingPage(browser, server);
    const joiner = await joiningPage(second, server, host.code);
    await waitForScene(host.page, 'play', 30000);
    await waitForScene(joiner.page, 'play', 30000);
    await Promise.all([flyAndFire(host.page, HostKeys, FlyingPasses / 70), flyAndFire(joiner.page, JoinerKeys, FlyingPasses / 70)]);
    await tap(host.page, 'Escape');
    await waitForScene(host.page, 'menu');
    await waitForScene(joiner.page, 'netwait');
    await sleep(500);
    const logs = await Promise.all([host.page, joiner.page].map(async (page) =>
      Buffer.from(await page.evaluate(() => Array.from(window.rvx.netLog())))));
    await expectSameReplay(logs[0], logs[1]);
    await host.page.close();
    await second.close();
  });

  // Last: it ends the server. The page's WebSocket goes with it, and both sides say so.
  test('a page whose server goes away mid-match says the connection is lost', { timeout: 120000 }, async () => {
    const host = await hostingPage(browser, server);
    const joined = runNative(dir, ['--join', host.code, '--server', server.udp],
      'until title\npress enter\nuntil play\ndown left\nuntil notice\nstate lost.json\nwait 2\npress enter\nwait 10\n');
    await waitForScene(host.page, 'play', 30000);
    await sleep(1000);
    server.process.kill('SIGKILL');
    await waitForScene(host.page, 'notice', 10000);
    const joiner = await joined;
    assert.equal(joiner.code, 0, joiner.stderr);
    assert.match(readFileSync(join(dir, 'lost.json'), 'utf8'), /"scene":"notice"/);
    await host.page.close();
  });
});
