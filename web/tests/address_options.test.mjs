// The options a page's address gives the game: the computer flies a player, and a wrong option
// ends the game at once with the program's own message under the canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

test('?computer=2 lets the computer fly player 2 while player 1 is left alone', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?computer=2:hard&seed=7&record');
  await waitForScene(page, 'title');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'menu');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'play');
  await sleep(2000);
  const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
  const pressed = new Set(recording.split('\n').filter((line) => line.startsWith('down ')).map((line) => line.slice(5)));
  assert.ok(['up', 'down', 'left', 'right'].some((key) => pressed.has(key)), `player 2 did not fly:\n${recording}`);
  // Enter is also the test's own, in the menus; player 1's keys nobody presses.
  assert.ok(!['w', 'a', 's', 'd', 'tab'].some((key) => pressed.has(key)), `player 1's keys were pressed: ${[...pressed]}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a wrong option in the address ends the game with exit code 2 and says why', async () => {
  const { page } = await openGame(game.browser, game.server.url + '?computer=7');
  await page.waitForFunction(() => window.rvx.ended, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.rvx.exitCode), 2);
  assert.equal(await page.evaluate(() => document.getElementById('status').textContent),
    "rotorvex: --computer '7': no player '7'; the players are 1 and 2");
  await page.close();
});
