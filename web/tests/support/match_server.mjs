// The real match server for the page's online tests, serving the built page as well, on free
// ports of 127.0.0.1; and the browser those tests use.
import { spawn } from 'node:child_process';
import { join } from 'node:path';

import { launchBrowser } from './browser.mjs';
import { nativeBuild, siteDir, waitForMatch } from './programs.mjs';

// { udp: 'HOST:PORT', web: 'http://HOST:PORT', process, errors() }.
export async function startMatchServer() {
  const child = spawn(join(nativeBuild, 'rotorvex-server'),
    ['--bind', '127.0.0.1', '--port', '0', '--web', siteDir, '--web-port', '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  const udp = await waitForMatch(() => errors, /listening on UDP (\S+?)[,\n]/, 10000);
  const web = await waitForMatch(() => errors, /on (http:\/\/\S+)\n/, 10000);
  if (!udp || !web) {
    child.kill('SIGKILL');
    throw new Error('the match server did not start: ' + errors);
  }
  return { udp: udp[1], web: web[1].replace(/\/$/, ''), process: child, errors: () => errors };
}

// Pages side by side keep their pace however they are layered.
export function launchOnlineBrowser() {
  return launchBrowser(['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows']);
}
