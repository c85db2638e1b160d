// Debian's Chromium, headless, through puppeteer-core: the page with real key events.
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

import { serve } from './server.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// moreArgs: Chromium's own options beyond these.
export async function launchBrowser(moreArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.RVX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root Chromium has no sandbox; the page's sound starts without a click in a test.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio', ...moreArgs],
  });
}

// A key pressed as a player presses it: down, held for `ms`, up, and as long again before the next.
export async function tap(page, key, ms = 40) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
  await sleep(ms);
}

// A server of the built page in siteDir and a browser, for the tests of one file: started before
// them, closed after them. Its server and browser are there once the first test runs.
export function serverAndBrowser(siteDir) {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve(siteDir);
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// A page of the game with its errors collected; beforeLoad, if given, runs in the page before
// any of its own scripts.
export async function openGame(browser, url, beforeLoad = null) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport({ width: 1024, height: 768 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    // Chromium's note that the page's audio node is deprecated is not the page's error.
    if (message.type() === 'error' && !/ScriptProcessorNode is deprecated/.test(message.text())) {
      errors.push(message.text());
    }
  });
  await page.goto(url);
  return { page, errors };
}

export function waitForScene(page, scene, timeout = 20000) {
  return page.waitForFunction((wanted) => window.rvx && window.rvx.scene === wanted, { timeout }, scene);
}

export function waitForPasses(page, count, timeout = 20000) {
  return page.evaluate(() => window.rvx.pass).then((from) =>
    page.waitForFunction((until) => window.rvx.pass >= until, { timeout }, from + count));
}

// The canvas as the next pass starts: { scene, pass, width, height, rgba (a Buffer) }.
export async function shotOfNextPass(page) {
  const shot = await page.evaluate(() => window.rvx.shotOfNextPass());
  return { ...shot, rgba: Buffer.from(shot.rgba, 'base64') };
}

// From the title into a match with Enter twice, a few passes into it.
export async function startMatch(page) {
  await waitForScene(page, 'title');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'menu');
  await page.keyboard.press('Enter');
  await waitForScene(page, 'play');
  await waitForPasses(page, 10);
}
