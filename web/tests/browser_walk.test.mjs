// The web build played in headless Chromium with real key events: title, main menu, a match with
// both players flying and firing, the options with S, the level selection, Quit through the
// credits and the farewell. Each screen the page showed is then checked against what the native
// program draws at the same pass, from the page's own recording of the keys; the saved settings
// and an F12 screenshot are checked too, the last screen blinking after the end, and the settings
// again after a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { openGame, serverAndBrowser, shotOfNextPass, sleep, tap, waitForPasses, waitForScene } from './support/browser.mjs';
import { firstDifference, litShare, pictureOfDump, pictureOfPng } from './support/pictures.mjs';
import { removeFolder, runHeadless, scratchFolder, siteDir } from './support/programs.mjs';
import { withCommandsAt } from './support/replay.mjs';

const game = serverAndBrowser(siteDir);

// A tap as a person gives it: down, a moment, up.
test('every screen in the page is the one the native program draws at the same pass', async (t) => {
  const downloads = mkdtempSync(join(tmpdir(), 'rvx-downloads-'));
  const replayDir = scratchFolder('browser-replay');
  t.after(() => {
    removeFolder(downloads);
    removeFolder(replayDir);
  });
  const { page, errors } = await openGame(game.browser, game.server.url + '?record');
  const devtools = await page.createCDPSession();
  await devtools.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  const shots = [];
  // The screen a few passes into a scene, once it has faded in.
  async function look(name, scene) {
    await waitForScene(page, scene);
    await waitForPasses(page, 10);
    const shot = await shotOfNextPass(page);
    assert.equal(shot.scene, scene, `${name}: the page moved on to ${shot.scene}`);
    shots.push({ name, ...shot });
    return shot;
  }

  await look('title', 'title');
  await page.click('#begin');
  await tap(page, 'Enter');
  await look('menu', 'menu');
  await tap(page, 'Enter');

  await look('play', 'play');
  await page.evaluate(() => { window.rvx.sound.loudest = 0; });
  for (const key of ['w', 'd', 'Tab', 'ArrowUp', 'ArrowLeft', 'Enter']) await page.keyboard.down(key);
  await sleep(1500);
  for (const key of ['w', 'ArrowUp']) await page.keyboard.up(key);
  for (const key of ['s', 'ArrowDown']) await page.keyboard.down(key);
  await sleep(1500);
  shots.push({ name: 'play-flying', ...(await shotOfNextPass(page)) });
  for (const key of ['s', 'd', 'Tab', 'ArrowDown', 'ArrowLeft', 'Enter']) await page.keyboard.up(key);
  // The match was heard through the page's audio; F8 silences it, and turns it on again.
  assert.ok((await page.evaluate(() => window.rvx.sound.loudest)) > 1000, 'the match was not heard');
  await tap(page, 'F8');
  await sleep(300);
  const blocksMuted = await page.evaluate(() => { window.rvx.sound.loudest = 0; return window.rvx.sound.blocks; });
  await page.keyboard.down('Tab');
  await sleep(1000);
  await page.keyboard.up('Tab');
  const muted = await page.evaluate(() => window.rvx.sound);
  assert.ok(muted.blocks > blocksMuted + 5, 'the page stopped playing sound blocks');
  assert.equal(muted.loudest, 0, 'F8 did not silence the page');
  await tap(page, 'F8');
  await tap(page, 'Escape');
  await look('menu-after-play', 'menu');

  // The options: the first one changed, S saves, and the player's folder reaches the browser's storage.
  await tap(page, 'ArrowDown');
  await tap(page, 'Enter');
  await look('options', 'options');
  const storesBefore = await page.evaluate(() => window.rvx.stores);
  await tap(page, '1');
  await tap(page, 's');
  await page.waitForFunction((count) => window.rvx.stores > count, { timeout: 10000 }, storesBefore);
  const saved = await page.evaluate(() => Module.FS.readFile('/saved/rotorvex2/zarvo.ini', { encoding: 'utf8' }));
  const bundled = await page.evaluate(() => Module.FS.readFile('/data/zarvo.ini', { encoding: 'utf8' }));
  assert.notEqual(saved, bundled, 'S saved no change of the first option');
  await look('options-saved', 'options');

  // F12: the 320x200 screen offered as a PNG download. The backdrop moves on, so the picture is
  // one of the screens of the passes around the key, as the native program draws them.
  const passBeforeF12 = await page.evaluate(() => window.rvx.pass);
  await tap(page, 'F12');
  let files = [];
  for (let i = 0; i < 100 && files.length === 0; ++i) {
    await sleep(100);
    files = readdirSync(downloads).filter((name) => /^rotorvex-\d{8}-\d{6}\.png$/.test(name));
  }
  const passAfterF12 = await page.evaluate(() => window.rvx.pass);
  assert.equal(files.length, 1, `no screenshot download: ${readdirSync(downloads)}`);
  const screenshot = pictureOfPng(readFileSync(join(downloads, files[0])));

  await tap(page, 'Enter');
  await waitForScene(page, 'menu');
  await tap(page, 'ArrowDown');
  await tap(page, 'Enter');
  await look('levels', 'levels');
  await tap(page, 'Enter');
  await waitForScene(page, 'menu');
  await tap(page, 'ArrowDown');
  await tap(page, 'Enter');
  await look('credits', 'credits');
  await tap(page, 'Enter');
  await look('farewell', 'farewell');
  await tap(page, 'Enter');
  await page.waitForFunction(() => window.rvx.ended, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.rvx.exitCode), 0);
  // The last screen stays, its blinking cells blinking: over a second, two pictures or more.
  const lastScreens = new Set();
  for (let i = 0; i < 12; ++i) {
    lastScreens.add(await page.evaluate(() => document.getElementById('screen').toDataURL()));
    await sleep(100);
  }
  assert.ok(lastScreens.size >= 2, 'the last screen does not blink');
  assert.deepEqual(errors, []);

  for (const shot of shots) {
    assert.ok(litShare(shot) > (shot.name === 'farewell' || shot.name === 'credits' ? 0.005 : 0.1),
      `${shot.name}: the page shows a dark screen`);
  }

  // The native program, on the page's recording of the same keys and clock readings.
  const recording = await page.evaluate(() => Module.FS.readFile('/tmp/recording.script', { encoding: 'utf8' }));
  await page.close();
  const captures = new Map();
  for (const shot of shots) {
    const commands = [shot.scene === 'farewell' ? `shot ${shot.name}.png` : `dump ${shot.name}.dump`, `state ${shot.name}.json`];
    captures.set(shot.pass, [...(captures.get(shot.pass) ?? []), ...commands]);
  }
  for (let pass = passBeforeF12; pass <= passAfterF12 + 1; ++pass) {
    captures.set(pass, [...(captures.get(pass) ?? []), `dump around-f12-${pass}.dump`]);
  }
  const replay = await runHeadless('native', replayDir, withCommandsAt(recording, captures));
  assert.equal(replay.code, 0, replay.stderr);
  for (const shot of shots) {
    const native = shot.scene === 'farewell'
      ? pictureOfPng(readFileSync(join(replayDir, `${shot.name}.png`)))
      : pictureOfDump(join(replayDir, `${shot.name}.dump`));
    assert.equal(firstDifference(shot, native), null, `${shot.name} (pass ${shot.pass}) differs from the native program's`);
  }
  assert.equal(readFileSync(join(replayDir, 'data', 'zarvo.ini'), 'utf8'), saved, 'the native run saved other settings');
  // The same pictures could come of keys that reached neither game: both players flew and fired.
  const state = (name) => JSON.parse(readFileSync(join(replayDir, `${name}.json`), 'utf8'));
  const [start, flying] = [state('play'), state('play-flying')];
  for (const player of [0, 1]) {
    const [was, is] = [start.players[player], flying.players[player]];
    const shotDown = flying.players[1 - player].frags > 0;
    assert.ok(was.x10 !== is.x10 || was.y10 !== is.y10 || shotDown, `player ${player + 1} did not fly`);
    assert.ok(flying.ammo.some((shot) => shot.owner === player && (shot.x !== 0 || shot.y !== 0)),
      `player ${player + 1} did not fire`);
  }
  const aroundF12 = [];
  for (let pass = passBeforeF12; pass <= passAfterF12 + 1; ++pass) {
    aroundF12.push(pictureOfDump(join(replayDir, `around-f12-${pass}.dump`)));
  }
  assert.ok(aroundF12.some((native) => firstDifference(screenshot, native) === null),
    `the screenshot is none of the screens of passes ${passBeforeF12}-${passAfterF12 + 1}`);

  // A reload: the game starts on the saved settings, from the browser's storage.
  const reloaded = await openGame(game.browser, game.server.url);
  await waitForScene(reloaded.page, 'title');
  const kept = await reloaded.page.evaluate(() => Module.FS.readFile('/saved/rotorvex2/zarvo.ini', { encoding: 'utf8' }));
  assert.equal(kept, saved, 'the saved settings did not survive the reload');
  await reloaded.page.close();
});
