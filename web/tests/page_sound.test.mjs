// The page's sound as the browser plays it: the game's two channels each on its own side, every
// block sound to its end, silence with ?mute or after F8 (kept over a reload), none at all when the
// browser will not play at the game's rate, and a hidden tab silent until it is shown again.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, sleep, startMatch } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

// Before the page's scripts: the game's mix of each block is kept as the page gets it, and the
// block the page's audio node plays is held up against it once filled: window.testSound.blocks
// gets, for each, the samples not on their own channel (wrong), the frames whose two channels
// differ (stereo), and the sum of the magnitudes over the last 256 frames (tail).
function measureEveryBlock() {
  const sound = { blocks: [], mixed: null };
  window.testSound = sound;
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(value) {
      module = value;
      const page = value.rvxPage;
      if (!page || page.startAudio.wrapped) return;
      const startAudio = page.startAudio;
      page.startAudio = (rate, mix) => startAudio(rate, (frames) => {
        const samples = mix(frames);
        sound.mixed = samples.slice();
        return samples;
      });
      page.startAudio.wrapped = true;
    },
  });
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    Object.defineProperty(node, 'onaudioprocess', {
      set(fill) {
        node.addEventListener('audioprocess', (event) => {
          fill(event);
          const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
          const block = { wrong: 0, stereo: 0, tail: 0 };
          for (let i = 0; i < left.length; ++i) {
            const [l, r] = [sound.mixed[2 * i], sound.mixed[2 * i + 1]];
            if (left[i] !== Math.fround(l / 32768) || right[i] !== Math.fround(r / 32768)) block.wrong += 1;
            if (l !== r) block.stereo += 1;
            if (i >= left.length - 256) block.tail += Math.abs(left[i]) + Math.abs(right[i]);
          }
          sound.blocks.push(block);
        });
      },
    });
    return node;
  };
}

// The loudest sample the page played while player 1 fired for a second.
async function loudestWhileFiring(page) {
  await page.evaluate(() => { window.rvx.sound.loudest = 0; });
  await page.keyboard.down('Tab');
  await sleep(1000);
  await page.keyboard.up('Tab');
  return page.evaluate(() => window.rvx.sound.loudest);
}

test("the game's left channel plays on the left, its right on the right, every block to its end", async () => {
  const { page, errors } = await openGame(game.browser, game.server.url, measureEveryBlock);
  await startMatch(page);
  await page.evaluate(() => { window.testSound.blocks = []; });
  // Player 1 flies and fires, mostly on the left; player 2 only fires, mostly on the right.
  for (const key of ['w', 'Tab', 'Enter']) await page.keyboard.down(key);
  await sleep(1500);
  for (const key of ['w', 'Tab', 'Enter']) await page.keyboard.up(key);
  const blocks = await page.evaluate(() => window.testSound.blocks);
  assert.ok(blocks.length > 10, `${blocks.length} blocks`);
  assert.equal(blocks.reduce((total, block) => total + block.wrong, 0), 0, 'samples on the wrong channel');
  assert.ok(blocks.some((block) => block.stereo > 0), 'the two sides sounded the same all along');
  // The rotors hum all through a match: a silent end is a block the game filled only in part.
  assert.deepEqual(blocks.filter((block) => block.tail === 0), [], 'blocks that end in silence');
  assert.deepEqual(errors, []);
  await page.close();
});

test('?mute: the page plays silent blocks', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url + '?mute');
  await startMatch(page);
  assert.equal(await loudestWhileFiring(page), 0);
  assert.ok((await page.evaluate(() => window.rvx.sound.blocks)) > 0, 'the page played no blocks');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a browser that plays at another rate than the game gets no sound, and a warning', async () => {
  const warnings = [];
  const { page, errors } = await openGame(game.browser, game.server.url, () => {
    const Browsers = window.AudioContext;
    window.AudioContext = class extends Browsers {
      constructor(options) {
        super({ ...options, sampleRate: 48000 });
      }
    };
  });
  page.on('console', (message) => {
    if (message.type() === 'warn') warnings.push(message.text());
  });
  await startMatch(page);
  await page.keyboard.down('Tab');
  await sleep(500);
  await page.keyboard.up('Tab');
  assert.equal(await page.evaluate(() => window.rvx.sound.blocks), 0);
  assert.ok(warnings.some((text) => /no sound: the browser plays at 48000 Hz, not 44100/.test(text)), `${warnings}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a hidden tab plays nothing, and plays again once shown', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await startMatch(page);
  const blocks = () => page.evaluate(() => window.rvx.sound.blocks);
  const showTab = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await showTab(true);
  await sleep(300);
  const whenHidden = await blocks();
  await sleep(700);
  assert.ok((await blocks()) <= whenHidden + 1, 'the hidden tab went on playing');
  await showTab(false);
  await sleep(700);
  assert.ok((await blocks()) > whenHidden + 5, 'the tab shown again stayed silent');
  assert.deepEqual(errors, []);
  await page.close();
});

// Last of this file: the silence stays in the browser's storage for the pages after it.
test("F8 held down toggles the sound once, and its silence is the next page's too", async () => {
  const first = await openGame(game.browser, game.server.url);
  await startMatch(first.page);
  const storesBefore = await first.page.evaluate(() => window.rvx.stores);
  // A key held long enough repeats: the repeats are not presses of their own.
  await first.page.keyboard.down('F8');
  await first.page.keyboard.down('F8');
  await first.page.keyboard.up('F8');
  await first.page.waitForFunction((count) => window.rvx.stores > count, { timeout: 10000 }, storesBefore);
  assert.equal(await first.page.evaluate(() => Module.FS.readFile('/saved/rotorvex2/rvxsound.ini', { encoding: 'utf8' })),
    'sound off\n');
  assert.equal(await loudestWhileFiring(first.page), 0, 'F8 did not silence the match');
  assert.deepEqual(first.errors, []);
  await first.page.close();

  const next = await openGame(game.browser, game.server.url);
  await startMatch(next.page);
  assert.equal(await loudestWhileFiring(next.page), 0, 'the next page was heard');
  assert.deepEqual(next.errors, []);
  await next.page.close();
});
