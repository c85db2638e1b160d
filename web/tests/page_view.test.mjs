// The page's view of the picture: 4:3 as on the monitor of the day, the largest such box the
// stage holds, centred in it, whatever the window's shape.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openGame, serverAndBrowser, waitForPasses, waitForScene } from './support/browser.mjs';
import { siteDir } from './support/programs.mjs';

const game = serverAndBrowser(siteDir);

test('the view is the largest 4:3 box in the stage, centred, in a wide window and in a tall one', async () => {
  const { page, errors } = await openGame(game.browser, game.server.url);
  await waitForScene(page, 'title');
  for (const viewport of [{ width: 1024, height: 768 }, { width: 1600, height: 500 }, { width: 480, height: 900 }]) {
    await page.setViewport(viewport);
    await waitForPasses(page, 2);
    const { stage, view } = await page.evaluate(() => {
      const box = (element) => {
        const { left, top, width, height } = element.getBoundingClientRect();
        return { left, top, width, height };
      };
      return { stage: box(document.getElementById('stage')), view: box(document.getElementById('view')) };
    });
    const where = `${JSON.stringify(viewport)}: view ${JSON.stringify(view)} in stage ${JSON.stringify(stage)}`;
    assert.ok(Math.abs(view.width * 3 - view.height * 4) <= 4, `not 4:3: ${where}`);
    assert.ok(view.width <= stage.width && view.height <= stage.height, `larger than the stage: ${where}`);
    // Its sides are whole pixels: a width rounded down gives a height up to a pixel short, and
    // the stage itself may end within a pixel.
    assert.ok(stage.width - view.width < 2 || stage.height - view.height < 2, `not the largest: ${where}`);
    const margins = [view.left - stage.left, stage.left + stage.width - view.left - view.width,
      view.top - stage.top, stage.top + stage.height - view.top - view.height];
    assert.ok(Math.abs(margins[0] - margins[1]) < 2 && Math.abs(margins[2] - margins[3]) < 2, `not centred: ${where}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
