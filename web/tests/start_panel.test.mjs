// The start panel, walked as a player walks it: Tab steps into it without the game seeing the
// key, each control is reached by Tab and pressed by Enter or clicked, each leads to its way of
// playing; a code typed in the field joins a native host; the farewell brings the panel back.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { openGame, tap, waitForScene } from './support/browser.mjs';
import { launchOnlineBrowser, startMatchServer } from './support/match_server.mjs';
import { nativeBuild, removeFolder, scratchFolder, waitForMatch } from './support/programs.mjs';

// The panel's controls in the order Tab reaches them.
const Controls = ['two-players', 'easy', 'normal', 'hard', 'host', 'join-code', 'join'];
const selectorOf = (control) => (['easy', 'normal', 'hard'].includes(control) ? `[data-computer="${control}"]` : '#' + control);
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.dataset.computer || '');

describe('the start panel', { concurrency: false }, () => {
  let server, browser;
  before(async () => {
    server = await startMatchServer();
    browser = await launchOnlineBrowser();
  });
  after(async () => {
    await browser?.close();
    server?.process.kill('SIGTERM');
  });

  async function openAt(query = '/') {
    const opened = await openGame(browser, server.web + query);
    await waitForScene(opened.page, 'title');
    return opened;
  }
  // Presses a control by the keyboard (Tab into the panel and on to it, then Enter) or clicks it.
  async function press(page, control, by) {
    if (by === 'click') return page.click(selectorOf(control));
    for (let i = 0; i <= Controls.indexOf(control); ++i) await tap(page, 'Tab');
    assert.equal(await focused(page), control);
    await tap(page, 'Enter');
  }
  const navigated = (page, action) => Promise.all([page.waitForNavigation(), action()]);

  test('Tab walks the panel in order and the game sees none of its keys', async () => {
    const { page, errors } = await openAt();
    for (const control of Controls) {
      await tap(page, 'Tab');
      assert.equal(await focused(page), control);
    }
    await page.keyboard.type('abc');
    await tap(page, 'Space');  // on the Join button with no code: nothing happens
    assert.equal(await page.evaluate(() => document.getElementById('start').hidden), false);
    assert.equal(await page.evaluate(() => window.rvx.scene), 'title');
    // Tab again, from the footer's Fullscreen button, steps back into the panel.
    await tap(page, 'Tab');
    await tap(page, 'Tab');
    assert.equal(await focused(page), 'two-players');
    assert.deepEqual(errors, []);
    await page.close();
  });

  const computerCases = ['easy', 'normal', 'hard'].flatMap((level) => ['keys', 'click'].map((by) => ({ level, by })));
  for (const { level, by } of computerCases) {
    test(`"${level}" by ${by} plays against the computer at that level`, async () => {
      const { page, errors } = await openAt();
      await navigated(page, () => press(page, level, by));
      await waitForScene(page, 'title');
      assert.equal(new URL(page.url()).searchParams.get('computer'), '2:' + level);
      assert.deepEqual(await page.evaluate(() => window.Module.arguments), ['--computer', '2:' + level]);
      // The choice made, the panel stays away and a key starts the game.
      assert.equal(await page.evaluate(() => document.getElementById('panel').hidden), true);
      await tap(page, 'Enter');
      await waitForScene(page, 'menu');
      await tap(page, 'Enter');
      await waitForScene(page, 'play');
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  for (const by of ['keys', 'click']) {
    test(`"Two players here" by ${by} starts the game at this keyboard`, async () => {
      const { page, errors } = await openAt();
      await press(page, 'two-players', by);
      assert.equal(await page.evaluate(() => document.getElementById('start').hidden), true);
      assert.equal(await focused(page), 'view');
      await tap(page, 'Enter');
      await waitForScene(page, 'menu');
      assert.deepEqual(await page.evaluate(() => window.Module.arguments), []);
      assert.deepEqual(errors, []);
      await page.close();
    });

    test(`"Host online" by ${by} hosts, its code shown large with a copy button`, async () => {
      const { page, errors } = await openAt();
      await navigated(page, () => press(page, 'host', by));
      await page.waitForFunction(() => window.rvx.net.code.length === 9, { timeout: 20000 });
      const shown = await page.evaluate(() => ({
        code: document.getElementById('code').textContent,
        visible: !document.getElementById('online').hidden && document.getElementById('copy').offsetWidth > 0,
      }));
      assert.match(shown.code, /^[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}$/);
      assert.equal(shown.code, await page.evaluate(() => window.rvx.net.code));
      assert.ok(shown.visible);
      assert.deepEqual(errors.filter((text) => !text.startsWith('rotorvex: ')), []);
      await page.close();
    });
  }

  // A native program hosts; the code is typed as a friend reads it out, in small letters and
  // without its dash.
  for (const by of ['keys', 'click']) {
    test(`a code typed into "Join online" (${by}) joins the host`, { timeout: 60000 }, async () => {
      const dir = scratchFolder('panel-host');
      const host = spawn(join(nativeBuild, 'rotorvex'), ['--headless', '--data', join(dir, 'data'), '--script', 'run.script',
        '--host', '0', '--server', server.udp], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
      try {
        writeFileSync(join(dir, 'run.script'), 'until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\nwait 140\nend\n');
        let said = '';
        host.stderr.on('data', (chunk) => { said += chunk; });
        const code = (await waitForMatch(() => said, /match code (\S{9})/, 20000))[1];
        const { page, errors } = await openAt();
        const typed = code.replace('-', '').toLowerCase();
        if (by === 'click') {
          await page.click('#join-code');
          await page.keyboard.type(typed);
          await navigated(page, () => page.click('#join'));
        } else {
          for (let i = 0; i < Controls.indexOf('join-code') + 1; ++i) await tap(page, 'Tab');
          await page.keyboard.type(typed);
          await navigated(page, () => tap(page, 'Enter'));
        }
        assert.equal(new URL(page.url()).searchParams.get('join'), code);
        await waitForScene(page, 'title');
        await page.click('#begin');
        await tap(page, 'Enter');
        await waitForScene(page, 'play', 30000);
        assert.equal(await page.evaluate(() => window.rvx.net.path), 'relayed');
        assert.match(await page.evaluate(() => document.getElementById('who').textContent), /Player 2 is connected \(relayed\)/);
        assert.deepEqual(errors.filter((text) => !text.startsWith('rotorvex: ')), []);
        await page.close();
      } finally {
        host.kill('SIGKILL');
        removeFolder(dir);
      }
    });
  }

  test('the farewell brings the panel back, and "Two players here" plays again', async () => {
    const { page, errors } = await openAt();
    await page.click('#begin');
    await tap(page, 'Enter');
    await waitForScene(page, 'menu');
    await tap(page, 'Escape');
    await waitForScene(page, 'credits');
    await tap(page, 'Enter');
    await waitForScene(page, 'farewell');
    assert.equal(await page.evaluate(() => !document.getElementById('start').hidden && !document.getElementById('panel').hidden), true);
    await tap(page, 'Enter');  // the game's key: it ends, the panel stays
    await page.waitForFunction(() => window.rvx.ended, { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.getElementById('start').hidden), false);
    await navigated(page, () => page.click('#two-players'));
    await waitForScene(page, 'title');
    assert.equal(await page.evaluate(() => window.rvx.ended), false);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
