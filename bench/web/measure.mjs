// The web build against its budgets: the page's size, how soon it reaches the title, its pace in
// the menu and in a match over 10 s, and the work per pass. Writes the figures to the console and
// to $RVX_WEB_BUILD/bench/report.md. Run through make web-bench.
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchBrowser, openGame, waitForScene } from '../../web/tests/support/browser.mjs';
import { serve } from '../../web/tests/support/server.mjs';

const webBuild = process.env.RVX_WEB_BUILD;
if (!webBuild) throw new Error('RVX_WEB_BUILD is not set: run make web-bench');
const site = join(webBuild, 'site');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kb = (bytes) => (bytes / 1024).toFixed(1);
const lines = [];
const say = (line) => {
  console.log(line);
  lines.push(line);
};

// Size, before and after compression.
const files = ['rotorvex.wasm', 'rotorvex.js', 'rotorvex.data'];
let total = 0;
let totalGzip = 0;
say('| file | KiB | gzip -9 KiB |');
say('| --- | --- | --- |');
for (const file of files) {
  const bytes = statSync(join(site, file)).size;
  const gzip = gzipSync(readFileSync(join(site, file)), { level: 9 }).length;
  total += bytes;
  totalGzip += gzip;
  say(`| ${file} | ${kb(bytes)} | ${kb(gzip)} |`);
}
say(`| together (budget 600 KB) | ${kb(total)} | ${kb(totalGzip)} |`);
say('');

const server = await serve(site);
const browser = await launchBrowser();
try {
  // The title's first pass, from the start of navigation, over five fresh loads.
  // The load event stands beside it: the page's own files are in by then, the game's still coming.
  const starts = [];
  const afterLoad = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const { page } = await openGame(context, server.url);
    await page.waitForFunction(() => window.rvx && window.rvx.scene === 'title', { polling: 'raf', timeout: 20000 });
    const [now, loaded] = await page.evaluate(() => [performance.now(), performance.getEntriesByType('navigation')[0].loadEventEnd]);
    starts.push(now);
    afterLoad.push(now - loaded);
    await context.close();
  }
  const median = (values) => [...values].sort((a, b) => a - b)[2];
  starts.sort((a, b) => a - b);
  say(`title reached after (ms, budget 2000): median ${starts[2].toFixed(0)}, fastest ${starts[0].toFixed(0)}, slowest ${starts[4].toFixed(0)} from the start of navigation; median ${median(afterLoad).toFixed(0)} from the load event`);

  // The pace over 10 s: passes a second, and the time the game worked per pass.
  const { page } = await openGame(browser, server.url);
  const pace = async (where) => {
    const reading = () => page.evaluate(() => [performance.now(), window.rvx.pass, window.rvx.workSeconds]);
    const [t0, p0, w0] = await reading();
    await sleep(10000);
    const [t1, p1, w1] = await reading();
    const rate = ((p1 - p0) * 1000) / (t1 - t0);
    const work = ((w1 - w0) * 1000) / (p1 - p0);
    say(`${where}: ${rate.toFixed(2)} passes/s (budget 70 +/- 0.5), ${work.toFixed(3)} ms of work a pass (budget 1 ms)`);
  };
  await waitForScene(page, 'title');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'menu');
  await sleep(1000);
  await pace('menu');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'play');
  await sleep(500);
  // Both players fly and fire through the measurement.
  for (const key of ['w', 'd', 'Tab', 'ArrowUp', 'ArrowLeft', 'Enter']) await page.keyboard.down(key);
  await pace('match');
} finally {
  await browser.close();
  await server.close();
}

mkdirSync(join(webBuild, 'bench'), { recursive: true });
writeFileSync(join(webBuild, 'bench', 'report.md'), '# The web build\n\n' + lines.join('\n') + '\n');
