// The page's keyboard: which keys the page keeps from the browser, and the game's keys as the
// page's recording shows them through a key's repeats, the page losing the keyboard and Alt+Enter.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, startMatch, waitForPasses } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

// The key changes the game has seen so far, from the page's recording: ["down w", "up w", ...].
async function keyChanges(page) {
  const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
  return recording.split('\n').filter((line) => /^(down|up) /.test(line));
}

// The last change of each key: whether the game holds it now.
function held(changes, key) {
  const last = changes.filter((line) => line.endsWith(` ${key}`)).at(-1);
  return last === `down ${key}`;
}

test("the game's keys are kept from the browser, its own keys and its shortcuts are not", async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await startMatch(page);
  const cases = [
    { event: { code: 'ArrowUp' }, kept: true },
    { event: { code: 'Tab' }, kept: true },
    { event: { code: 'KeyW' }, kept: true },
    { event: { code: 'KeyW', shiftKey: true }, kept: true },
    { event: { code: 'ContextMenu' }, kept: false },
    { event: { code: 'MetaLeft' }, kept: false },
    { event: { code: 'KeyR', ctrlKey: true }, kept: false },
    { event: { code: 'KeyW', metaKey: true }, kept: false },
  ];
  for (const { event, kept } of cases) {
    const prevented = await page.evaluate((init) => {
      const down = new KeyboardEvent('keydown', { ...init, cancelable: true });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { ...init, cancelable: true }));
      return down.defaultPrevented;
    }, event);
    assert.equal(prevented, kept, JSON.stringify(event));
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test("a key's repeats, the keyboard lost to another window and Alt+Enter leave no key held", async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?record');
  await startMatch(page);

  // A held key repeats: one press, let go once.
  await page.keyboard.down('w');
  for (let i = 0; i < 3; ++i) {
    await sleep(40);
    await page.keyboard.down('w');
  }
  await page.keyboard.up('w');
  await waitForPasses(page, 3);
  let changes = await keyChanges(page);
  assert.ok(changes.includes('down w') && !held(changes, 'w'), `w after its repeats: ${changes}`);

  // Its release happens in the other window, where the page never hears of it.
  await page.keyboard.down('d');
  await waitForPasses(page, 3);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await waitForPasses(page, 3);
  changes = await keyChanges(page);
  assert.ok(changes.includes('down d') && !held(changes, 'd'), `d after the keyboard was lost: ${changes}`);
  await page.keyboard.up('d');

  // Alt+Enter is the page's (fullscreen); Enter's later presses are the game's, down and up.
  const enterPresses = async () => (await keyChanges(page)).filter((line) => line === 'down enter').length;
  const pressesBefore = await enterPresses();
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await waitForPasses(page, 3);
  assert.equal(await enterPresses(), pressesBefore, 'Alt+Enter reached the game');
  await page.keyboard.down('Enter');
  await waitForPasses(page, 3);
  assert.ok(held(await keyChanges(page), 'enter'), 'Enter after Alt+Enter did not reach the game');
  await page.keyboard.up('Enter');
  await waitForPasses(page, 3);
  assert.ok(!held(await keyChanges(page), 'enter'), 'Enter stayed held after Alt+Enter');
  assert.deepEqual(errors, []);
  await page.close();
});

test("Enter's release reaches the game when Alt comes while Enter is held, or the keyboard goes mid Alt+Enter", async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?record');
  await startMatch(page);
  // Player 2 fires, then Alt goes down: Enter's repeats come with Alt, and are still repeats.
  await page.keyboard.down('Enter');
  await waitForPasses(page, 3);
  await page.keyboard.down('Alt');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await page.keyboard.up('Alt');
  await waitForPasses(page, 3);
  assert.ok(!held(await keyChanges(page), 'enter'), 'Enter stayed held after a repeat with Alt');

  // Alt+Enter, and the keyboard goes to another window before Enter is let go: the release the
  // page never hears is not waited for, and the next press of Enter is the game's to its end.
  await page.evaluate(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Enter', key: 'Enter', altKey: true }));
    window.dispatchEvent(new FocusEvent('blur'));
  });
  await waitForPasses(page, 3);
  await page.keyboard.down('Enter');
  await waitForPasses(page, 3);
  await page.keyboard.up('Enter');
  await waitForPasses(page, 3);
  const changes = await keyChanges(page);
  assert.ok(!held(changes, 'enter'), `Enter stayed held after Alt+Enter and the keyboard lost: ${changes.slice(-6)}`);
  assert.deepEqual(errors, []);
  await page.close();
});
