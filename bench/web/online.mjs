// The page online: the match server (rotorvex-server --web) on loopback serves the page, which
// hosts; a native headless program joins by the code; both fly and fire for 30 s. Measures the
// page's pace and work per pass while online (10 s in the middle of the match), the round trip
// and the stalls from both net logs' statistics, and the bytes a second each way on the page's
// WebSocket as Chromium saw its frames. Writes $RVX_WEB_BUILD/bench/online.md. Run through
// make web-bench.
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { openGame, sleep, waitForScene } from '../../web/tests/support/browser.mjs';
import { launchOnlineBrowser, startMatchServer } from '../../web/tests/support/match_server.mjs';
import { nativeBuild, removeFolder, scratchFolder, webBuild } from '../../web/tests/support/programs.mjs';

const MatchSeconds = 30;
const lines = [];
const say = (line) => {
  console.log(line);
  lines.push(line);
};
const waitFor = (page, test, timeout = 30000) => page.waitForFunction(test, { timeout, polling: 50 });

// The numbers of a net log's "# stats" line by name, and its link line's round trip.
function statsOf(log) {
  const text = log.toString('latin1');
  const words = (/^# stats (.*)$/m.exec(text) || ['', ''])[1].split(' ');
  const stats = {};
  for (let i = 0; i + 1 < words.length; ++i) if (/^[a-z]/.test(words[i]) && /^[0-9.]/.test(words[i + 1])) stats[words[i]] = Number(words[i + 1]);
  stats.connectRoundTrip = Number((/^# link \w+, round trip (\d+) ms/m.exec(text) || [])[1]);
  return stats;
}

// A WebSocket frame's bytes on the wire: its header (the page's own frames masked) and payload.
function frameBytes(payloadBase64, masked) {
  const length = Buffer.from(payloadBase64, 'base64').length;
  return length + 2 + (length >= 126 ? 2 : 0) + (masked ? 4 : 0);
}

const server = await startMatchServer();
const browser = await launchOnlineBrowser();
const dir = scratchFolder('bench-online');
try {
  const { page } = await openGame(browser, server.web + '/?host');
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const wire = { sent: 0, received: 0, framesSent: 0, framesReceived: 0, counting: false };
  cdp.on('Network.webSocketFrameSent', ({ response }) => {
    if (!wire.counting) return;
    wire.sent += frameBytes(response.payloadData, true);
    wire.framesSent += 1;
  });
  cdp.on('Network.webSocketFrameReceived', ({ response }) => {
    if (!wire.counting) return;
    wire.received += frameBytes(response.payloadData, false);
    wire.framesReceived += 1;
  });
  await waitFor(page, () => window.rvx.net.code.length === 9);
  const code = await page.evaluate(() => window.rvx.net.code);
  await waitForScene(page, 'title');
  await page.click('#begin');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'menu');
  await page.keyboard.press('Enter');

  const passes = MatchSeconds * 70;
  writeFileSync(join(dir, 'run.script'), `until title\npress enter\nuntil play\ndown left\ndown up\ndown enter\nwait ${passes}\n` +
    'up left\nup up\nup enter\nuntil netwait\nuntil notice\nwait 2\npress enter\nwait 10\n');
  const joined = new Promise((resolve) => execFile(join(nativeBuild, 'rotorvex'),
    ['--headless', '--data', join(dir, 'data'), '--script', 'run.script', '--net-log', 'net.log', '--join', code, '--server', server.udp],
    { cwd: dir, timeout: 180000 }, (error, stdout, stderr) => resolve({ code: error ? (error.code ?? -1) : 0, stderr })));
  await waitForScene(page, 'play', 30000);
  for (const key of ['d', 'w', 'Tab']) await page.keyboard.down(key);
  await sleep(MatchSeconds * 1000 / 2 - 5000);
  const reading = () => page.evaluate(() => [performance.now(), window.rvx.pass, window.rvx.workSeconds]);
  const [t0, p0, w0] = await reading();
  wire.counting = true;
  await sleep(10000);
  wire.counting = false;
  const [t1, p1, w1] = await reading();
  await sleep(MatchSeconds * 1000 / 2 - 5000);
  for (const key of ['d', 'w', 'Tab']) await page.keyboard.up(key);
  await page.keyboard.press('Escape');
  await waitForScene(page, 'menu');
  await sleep(500);
  const pageLog = Buffer.from(await page.evaluate(() => Array.from(window.rvx.netLog())));
  await page.keyboard.press('Escape');
  const joiner = await joined;
  if (joiner.code !== 0) throw new Error('the native joiner failed: ' + joiner.stderr);

  const seconds = (t1 - t0) / 1000;
  say(`page pace online: ${((p1 - p0) / seconds).toFixed(2)} passes/s (budget 70 +/- 0.5), ` +
    `${(((w1 - w0) * 1000) / (p1 - p0)).toFixed(3)} ms of work a pass`);
  say(`WebSocket, page to server: ${(wire.sent / seconds).toFixed(0)} B/s in ${(wire.framesSent / seconds).toFixed(1)} frames/s; ` +
    `server to page: ${(wire.received / seconds).toFixed(0)} B/s in ${(wire.framesReceived / seconds).toFixed(1)} frames/s`);
  say('');
  say('| | page (host) | native (joiner) |');
  say('| --- | --- | --- |');
  const sides = [statsOf(pageLog), statsOf(readFileSync(join(dir, 'net.log')))];
  const row = (name, of) => say(`| ${name} | ${sides.map(of).join(' | ')} |`);
  row('round trip at connect', (s) => `${s.connectRoundTrip} ms`);
  row('round trip in the match: median, largest', (s) => `${s['round-trip-ms-median']}, ${s['round-trip-ms-max']} ms`);
  row('frames, seconds', (s) => `${s.frames}, ${s.seconds.toFixed(1)} s`);
  row('stalls (ticks), longest', (s) => `${s.stalls}, ${s['longest-stall-ms']} ms`);
  row('rollbacks, frames re-simulated', (s) => `${s.rollbacks}, ${s.replayed}`);
  row('ENet bytes sent a second', (s) => `${(s['bytes-sent'] / s.seconds).toFixed(0)} B/s`);
} finally {
  await browser.close();
  server.process.kill('SIGTERM');
  removeFolder(dir);
}

mkdirSync(join(webBuild, 'bench'), { recursive: true });
writeFileSync(join(webBuild, 'bench', 'online.md'), '# The page online\n\n' + lines.join('\n') + '\n');
