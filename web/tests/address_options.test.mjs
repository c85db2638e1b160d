// The options a page's address gives the game: the computer flies a player, and a wrong option
// ends the game at once with the program's own message under the canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

// Flight and fire keys by player; Enter is also the test's own, in the menus, so it is left out.
const FlightKeys = { 1: ['w', 'a', 's', 'd', 'tab'], 2: ['up', 'down', 'left', 'right'] };

const computerCases = [
  { query: '?computer=2:hard&seed=7&record', flies: 2 },
  { query: '?computer&record', flies: 2 },
  { query: '?computer=1&record', flies: 1 },
];
for (const { query, flies } of computerCases) {
  test(`${query} lets the computer fly player ${flies} while the other is left alone`, async () => {
    const { page, errors } = await openGame(game.browser, game.server.url + query);
    await waitForScene(page, 'title');
    await page.keyboard.press('Enter');
    await waitForScene(page, 'menu');
    await page.keyboard.press('Enter');
    await waitForScene(page, 'play');
    await sleep(2000);
    const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
    const pressed = new Set(recording.split('\n').filter((line) => line.startsWith('down ')).map((line) => line.slice(5)));
    assert.ok(FlightKeys[flies].some((key) => pressed.has(key)), `player ${flies} did not fly:\n${recording}`);
    const alone = FlightKeys[3 - flies];
    assert.ok(!alone.some((key) => pressed.has(key)), `player ${3 - flies}'s keys were pressed: ${[...pressed]}`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

const wrongCases = [
  { query: '?computer=7', message: "rotorvex: --computer '7': no player '7'; the players are 1 and 2" },
  { query: '?computer=2&seed=x',
    message: "rotorvex: --computer-seed needs a whole number from 0 to 18446744073709551615, not 'x'" },
];
for (const { query, message } of wrongCases) {
  test(`${query} ends the game with exit code 2 and says why`, async () => {
    const { page } = await openGame(game.browser, game.server.url + query);
    await page.waitForFunction(() => window.rvx.ended, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.rvx.exitCode), 2);
    assert.equal(await page.evaluate(() => document.getElementById('status').textContent), message);
    await page.close();
  });
}
