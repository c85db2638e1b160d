// A virtual X display of the test's own for Wine's windows, and real key presses on it.
import { execFile, spawn } from 'node:child_process';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Xvfb picks a free display number itself and writes it to fd 3 once it takes connections.
export function startDisplay(screen = '1280x1024x24') {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let said = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('Xvfb did not start'));
    }, 10000);
    child.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (!said.includes('\n')) return;
      clearTimeout(timer);
      resolve({ name: ':' + said.trim(), stop: () => child.kill('SIGTERM') });
    });
    child.on('error', reject);
  });
}

// A command on the display: resolves with its stdout (as a Buffer with `binary`), rejects on failure.
export function onDisplay(display, file, args, binary = false) {
  return new Promise((resolve, reject) => {
    execFile('timeout', ['10', file, ...args], { env: { ...process.env, DISPLAY: display }, encoding: binary ? 'buffer' : 'utf8',
      maxBuffer: 1 << 26 }, (error, stdout, stderr) => (error ? reject(new Error(`${file} ${args.join(' ')}: ${stderr}`)) : resolve(stdout)));
  });
}

// Presses keys one after the other, as a player does: down, a moment, up.
export async function pressKeys(display, ...keys) {
  for (const key of keys) {
    await onDisplay(display, 'xdotool', ['keydown', key]);
    await sleep(80);
    await onDisplay(display, 'xdotool', ['keyup', key]);
    await sleep(120);
  }
}
