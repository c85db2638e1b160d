// The browser's gamepads play as in the window: the first pad is player 1, the second player 2,
// the d-pad or the left stick fly, the south button fires, Start is Escape; a pad holds on when
// the page loses the keyboard and lets go when unplugged, and one without the standard mapping
// plays nobody. The pads here are the page's own objects in place of the browser's (headless
// Chromium has no pads to plug in); the page's recording shows the keys the game saw.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, startMatch, waitForPasses, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

// Two pads of the standard mapping, at rest; window.testPads[i] to move them.
function plugInTwoPads() {
  const pads = [0, 1].map((index) => ({
    id: `test pad ${index}`, index, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  }));
  window.testPads = pads;
  navigator.getGamepads = () => pads;
}

test('two pads fly and fire for the two players, and Start leaves the match', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?record', plugInTwoPads);
  await startMatch(page);

  const set = (script) => page.evaluate(script);
  // Pad 1: the d-pad's up and the south button; pad 2: the left stick pushed right.
  await set(() => {
    window.testPads[0].buttons[12].pressed = true;
    window.testPads[0].buttons[0].pressed = true;
    window.testPads[1].axes[0] = 1;
  });
  await sleep(700);
  await set(() => {
    window.testPads[0].buttons[12].pressed = false;
    window.testPads[0].buttons[0].pressed = false;
    window.testPads[1].axes[0] = 0.1;  // resting near the middle: let go
  });
  await waitForPasses(page, 5);
  await set(() => { window.testPads[1].buttons[9].pressed = true; });
  await waitForScene(page, 'menu');
  await set(() => { window.testPads[1].buttons[9].pressed = false; });
  await waitForPasses(page, 5);

  const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
  const changes = recording.split('\n').filter((line) => /^(down|up) /.test(line));
  // Enter twice from the keyboard, then only the pads.
  const padChanges = changes.filter((line) => !/ enter$/.test(line));
  const firstOf = (line) => padChanges.indexOf(line);
  for (const line of ['down w', 'down tab', 'down right', 'up w', 'up tab', 'up right', 'down esc', 'up esc']) {
    assert.ok(firstOf(line) >= 0, `the game never saw "${line}":\n${recording}`);
  }
  assert.ok(firstOf('down w') < firstOf('up w') && firstOf('down right') < firstOf('up right'));
  assert.ok(firstOf('up right') < firstOf('down esc'), 'Start came before the stick was let go');
  assert.deepEqual(padChanges.filter((line) => /^down (s|a|d|up|down|left)$/.test(line)), [],
    'a pad pressed a key it was not moved for');
  assert.deepEqual(errors, []);
  await page.close();
});

// The game's key changes so far from the page's recording, the menus' Enter left out.
async function padChanges(page) {
  const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
  return recording.split('\n').filter((line) => /^(down|up) /.test(line) && !/ enter$/.test(line));
}

test('a pad held when the page loses the keyboard holds on, and lets go when unplugged', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?record', plugInTwoPads);
  await startMatch(page);
  await page.evaluate(() => { window.testPads[0].buttons[12].pressed = true; });
  await waitForPasses(page, 3);
  // The page's keys all go up with the keyboard, but the pad still holds its d-pad.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await waitForPasses(page, 3);
  assert.deepEqual(await padChanges(page), ['down w']);
  // Unplugged with the d-pad still down.
  await page.evaluate(() => { window.testPads[0].connected = false; });
  await waitForPasses(page, 3);
  assert.deepEqual(await padChanges(page), ['down w', 'up w']);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a pad without the standard mapping plays nobody', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?record', () => {
    const pads = [{
      id: 'test pad of its own mapping', index: 0, connected: true, mapping: '', timestamp: 0,
      axes: [1, 1, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: true, touched: true, value: 1 })),
    }];
    navigator.getGamepads = () => pads;
  });
  await startMatch(page);
  await waitForPasses(page, 5);
  assert.deepEqual(await padChanges(page), []);
  assert.deepEqual(errors, []);
  await page.close();
});
