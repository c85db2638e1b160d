// The page's turns: the browser gets its turn however the game is paced, even with the retrace
// wait turned off, when the match's passes never sleep; and the time the game has worked between
// the turns, as the page tells it to tools.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, waitForPasses, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

// A scene's keys count once it has faded in.
async function reach(page, scene) {
  await waitForScene(page, scene);
  await waitForPasses(page, 10);
}

// Held a moment and let go for a few passes, so that two taps never fall into one pass: the
// menus take a key once it has been up for a pass.
async function tap(page, key) {
  await page.keyboard.down(key);
  await sleep(100);
  await page.keyboard.up(key);
  await waitForPasses(page, 2);
}

test('with the retrace wait turned off the page still shows the match and hears its keys', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await reach(page, 'title');
  await tap(page, 'Enter');
  await reach(page, 'menu');
  // New Game, Return to game, Options.
  await tap(page, 'ArrowDown');
  await tap(page, 'ArrowDown');
  await tap(page, 'Enter');
  await reach(page, 'options');
  // 3: Wait for VBlank, from on to off; not saved.
  await tap(page, '3');
  await waitForPasses(page, 3);
  await tap(page, 'Enter');
  await reach(page, 'menu');
  await tap(page, 'ArrowUp');
  await tap(page, 'ArrowUp');
  await tap(page, 'Enter');
  await waitForScene(page, 'play');
  await waitForPasses(page, 100);
  await tap(page, 'Escape');
  await reach(page, 'menu');
  assert.deepEqual(errors, []);
  await page.close();
});

test("the work seconds the page tells grow from pass to pass, within the time the page has run", async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await reach(page, 'title');
  const readings = [];
  for (let i = 0; i < 20; ++i) {
    await waitForPasses(page, 2);
    readings.push(await page.evaluate(() => ({ work: window.rvx.workSeconds, open: performance.now() / 1000 })));
  }
  for (let i = 1; i < readings.length; ++i) {
    assert.ok(readings[i].work >= readings[i - 1].work, `went back: ${readings.map((r) => r.work)}`);
  }
  assert.ok(readings.at(-1).work > readings[0].work, 'never grew');
  assert.ok(readings.at(-1).work < readings.at(-1).open, `more than the page's ${readings.at(-1).open} s`);
  assert.deepEqual(errors, []);
  await page.close();
});
