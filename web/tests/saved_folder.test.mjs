// The player's folder (/saved) in the browser's storage: every change reaches it, the second one
// too, made while the first one's store is still under way, and a reload finds them.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

test('every change of the saved folder reaches the browser\'s storage', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await waitForScene(page, 'title');
  // Each store takes its time: long enough to be sure of a change in the middle of one.
  await page.evaluate(() => {
    const syncfs = FS.syncfs;
    window.testStoring = false;
    FS.syncfs = (populate, done) => {
      window.testStoring = true;
      syncfs.call(FS, populate, (error) => setTimeout(() => {
        window.testStoring = false;
        done(error);
      }, 300));
    };
  });
  const settle = () => sleep(1500);
  await settle();
  const write = (name) => page.evaluate((file) => Module.FS.writeFile(`/saved/${file}`, file), name);
  await write('first');
  await page.waitForFunction(() => window.testStoring, { timeout: 10000 });
  // Each store takes the whole folder: this change has none after it to carry it.
  await write('during-the-store');
  await settle();
  assert.deepEqual(errors, []);
  await page.close();

  const reloaded = await openGame(game.browser, game.server.url);
  await waitForScene(reloaded.page, 'title');
  const kept = await reloaded.page.evaluate(() => Module.FS.readdir('/saved'));
  for (const name of ['first', 'during-the-store']) assert.ok(kept.includes(name), `${name}: ${kept}`);
  await reloaded.page.close();
});
