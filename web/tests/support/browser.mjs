// Debian's Chromium, headless, through puppeteer-core: the page with real key events.
import puppeteer from 'puppeteer-core';

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.RVX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root Chromium has no sandbox; the page's sound starts without a click in a test.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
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
    if (message.type() === 'error') errors.push(message.text());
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
