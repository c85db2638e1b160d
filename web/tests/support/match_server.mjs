// The real match server for the page's online tests, serving the built page as well, on free
// ports of 127.0.0.1; and the browser those tests use.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { sleep } from './browser.mjs';
import { nativeBuild, siteDir } from './programs.mjs';

// { udp: 'HOST:PORT', web: 'http://HOST:PORT', process, errors() }.
export async function startMatchServer() {
  const child = spawn(join(nativeBuild, 'rotorvex-server'),
    ['--bind', '127.0.0.1', '--port', '0', '--web', siteDir, '--web-port', '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const udpLine = /listening on UDP (\S+?)[,\n]/, webLine = /on (http:\/\/\S+)\n/;
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline && !(udpLine.test(errors) && webLine.test(errors))) await sleep(20);
  const udp = udpLine.exec(errors), web = webLine.exec(errors);
  if (!udp || !web) {
    child.kill('SIGKILL');
    throw new Error('the match server did not start: ' + errors);
  }
  return { udp: udp[1], web: web[1].replace(/\/$/, ''), process: child, errors: () => errors };
}

// Pages side by side keep their pace however they are layered.
export function launchOnlineBrowser() {
  return puppeteer.launch({
    executablePath: process.env.RVX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
  });
}
