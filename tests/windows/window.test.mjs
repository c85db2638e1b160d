// rotorvex.exe, the players' program, in a window under Wine on a display of the test's own, with
// real X key presses: the title (F11 to the whole display and back), the main menu, the options (F12 takes a screenshot, S saves the
// settings into the player's folder under %APPDATA%, a changed option saved again over them), the
// credits, the farewell, and the end with exit code 0. F12's screenshot and the window itself show
// the title (still once it has faded in) as the native program draws it. Then the message box of a
// program started as Explorer starts it, and the sound of a match.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join } from 'node:path';

import { firstDifference, pictureOfPng } from '../../web/tests/support/pictures.mjs';
import { removeFolder, runHeadless, scratchFolder, wineCommand, wineEnvironment, windowsBuild, windowsFolder }
  from '../../web/tests/support/programs.mjs';
import { onDisplay, pressKeys, sleep, startDisplay } from './support/display.mjs';

const playerFolder = join(windowsBuild, 'wineprefix', 'drive_c', 'users', userInfo().username, 'AppData', 'Roaming', 'rotorvex2');

// Captures that tell the test where the game is; the keys are the test's own.
// The title is still from 100 passes on.
const Beacons = [['title', 100], ['menu', 5], ['options', 5], ['menu-after-options', 5], ['credits', 5], ['farewell', 5]];
const beaconScript = Beacons.map(([name, wait]) => `until ${name.replace('-after-options', '')}\nwait ${wait}\nstate ${name}.json\n`).join('');

async function eventually(what, condition, seconds = 30) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${what}`);
    await sleep(100);
  }
}

let display, dir;
before(async () => {
  display = await startDisplay();
  dir = scratchFolder('windows-window');
});
after(() => {
  display?.stop();
  removeFolder(dir);
});

test('the window under Wine: title, menu, options saved twice, credits, farewell, exit 0', { timeout: 180000 }, async () => {
  rmSync(playerFolder, { recursive: true, force: true });
  writeFileSync(join(dir, 'walk.script'), beaconScript);
  const [file, args] = wineCommand(join(windowsFolder, 'rotorvex.exe'), ['--script', 'walk.script'], 150);
  const game = spawn(file, args, { cwd: dir, env: wineEnvironment({ DISPLAY: display.name }), stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  game.stderr.on('data', (chunk) => { said += chunk; });
  const ended = new Promise((resolve) => game.on('exit', (code) => resolve(code)));
  const reached = (name) => eventually(`the ${name} screen (${said})`, () => {
    const path = join(dir, `${name}.json`);
    const text = existsSync(path) ? readFileSync(path, 'utf8') : '';
    return text.endsWith('}\n') && JSON.parse(text);
  });
  try {
    await reached('title');
    // The window has the keyboard once the pointer is over it (no window manager here).
    await onDisplay(display.name, 'xdotool', ['mousemove', '640', '512']);
    await pressKeys(display.name, 'F12');
    const screenshots = join(playerFolder, 'screenshots');
    const shot = await eventually('the F12 screenshot', () =>
      existsSync(screenshots) && readdirSync(screenshots).find((name) => /^rotorvex-\d{8}-\d{6}\.png$/.test(name)));
    const window = await windowPicture(display.name);
    // F11: the whole display, and back.
    await pressKeys(display.name, 'F11');
    await eventually('fullscreen', async () => (await windowGeometry(display.name)) === '1280x1024+0+0');
    await pressKeys(display.name, 'F11');
    await eventually('the window again', async () => (await windowGeometry(display.name)) !== '1280x1024+0+0');
    await pressKeys(display.name, 'Return');
    await reached('menu');
    await pressKeys(display.name, 'Down', 'Down', 'Return');
    await reached('options');

    const settings = join(playerFolder, 'zarvo.ini');
    await pressKeys(display.name, 's');
    const first = await eventually('zarvo.ini', () => existsSync(settings) && readFileSync(settings, 'latin1'));
    assert.match(first, /^ZarvoSettings\r\n( -?\d+\r\n){5}$/);
    // Option 5, the ammunition, one up; saved over the first file.
    await pressKeys(display.name, '5', 's');
    const second = await eventually('the second save', () => {
      const text = readFileSync(settings, 'latin1');
      return text !== first && text;
    });
    const ammo = (text) => Number(text.trim().split('\r\n')[5]);
    assert.equal(ammo(second), (ammo(first) + 1) % 32);
    assert.ok(!existsSync(settings + '.new'), 'the temporary file was left');

    await pressKeys(display.name, 'Return');
    await reached('menu-after-options');
    await pressKeys(display.name, 'Escape');
    await reached('credits');
    await pressKeys(display.name, 'Return');
    await reached('farewell');
    await pressKeys(display.name, 'Return');
    assert.equal(await ended, 0, said);

    // The native program's title.
    const native = await runHeadless('native', dir, 'until title\nwait 100\nshot native.png\nend\n');
    assert.equal(native.code, 0, native.stderr);
    const nativePicture = pictureOfPng(readFileSync(join(dir, 'native.png')));
    const difference = firstDifference(pictureOfPng(readFileSync(join(screenshots, shot))), nativePicture);
    assert.equal(difference, null, `the F12 screenshot against the native picture: ${difference}`);
    const unlike = unlikePixels(window, nativePicture);
    assert.ok(unlike < 0.01, `${(unlike * 100).toFixed(1)}% of the window's picture unlike the native one`);
  } finally {
    game.kill('SIGKILL');
  }
});

// The game's window as X shows it, and where: "WxH+X+Y".
async function windowId(name) {
  return (await onDisplay(name, 'xdotool', ['search', '--name', 'Rotorvex'])).trim().split('\n')[0];
}
async function windowPicture(name) {
  return pictureOfPng(await onDisplay(name, 'import', ['-window', await windowId(name), 'png:-'], true));
}
async function windowGeometry(name) {
  const shell = await onDisplay(name, 'xdotool', ['getwindowgeometry', '--shell', await windowId(name)]);
  const value = (key) => new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(shell)?.[1];
  return `${value('WIDTH')}x${value('HEIGHT')}+${value('X')}+${value('Y')}`;
}

// The share of the 320x200 picture's pixels the window shows in another colour: each pixel looked
// at in the middle of where the window draws it (4:3, smoothed), a little leeway for the smoothing.
function unlikePixels(window, picture) {
  const boxWidth = Math.min(window.width, Math.floor((window.height * 4) / 3));
  const boxHeight = Math.floor((boxWidth * 3) / 4);
  const left = Math.floor((window.width - boxWidth) / 2), top = Math.floor((window.height - boxHeight) / 2);
  let unlike = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const wx = left + Math.floor(((x + 0.5) * boxWidth) / picture.width);
      const wy = top + Math.floor(((y + 0.5) * boxHeight) / picture.height);
      const a = (wy * window.width + wx) * 4, b = (y * picture.width + x) * 4;
      const far = [0, 1, 2].some((c) => Math.abs(window.rgba[a + c] - picture.rgba[b + c]) > 40);
      if (far) unlike += 1;
    }
  }
  return unlike / (picture.width * picture.height);
}

// Started as Explorer starts it (no standard error to write to), the players' program shows what
// ends it in a message box; Enter closes it, and the exit code is the program's.
test('started from Explorer, a bad data folder is told in a message box', { timeout: 60000 }, async () => {
  const [file, args] = wineCommand('start', ['/wait', '/unix', join(windowsFolder, 'rotorvex.exe'), '--data', '/no/such/folder'], 50);
  const game = spawn(file, args, { cwd: dir, env: wineEnvironment({ DISPLAY: display.name }), stdio: 'ignore' });
  const ended = new Promise((resolve) => game.on('exit', (code) => resolve(code)));
  try {
    // A window of the game's name, the size of a message box; given the keyboard (there is no
    // window manager here to do it).
    const box = await eventually('the message box', async () => {
      const ids = (await onDisplay(display.name, 'xdotool', ['search', '--onlyvisible', '--name', '^Rotorvex 2$']).catch(() => '')).trim().split('\n');
      for (const id of ids.filter(Boolean)) {
        const shell = await onDisplay(display.name, 'xdotool', ['getwindowgeometry', '--shell', id]).catch(() => '');
        const [width, height] = ['WIDTH', 'HEIGHT'].map((key) => Number(new RegExp(`^${key}=(\\d+)$`, 'm').exec(shell)?.[1] ?? 0));
        if (width > 0 && width < 640 && height < 200) return id;
      }
      return false;
    });
    await onDisplay(display.name, 'xdotool', ['windowfocus', '--sync', box]);
    await pressKeys(display.name, 'Return');
    assert.equal(await ended, 1);
  } finally {
    game.kill('SIGKILL');
  }
});

// Sound through SDL's disk driver under Wine (the mix written to a file at a sound card's pace):
// both players firing in a match are heard.
test('a match fired in the window is heard', { timeout: 90000 }, async () => {
  writeFileSync(join(dir, 'firing.script'), 'until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\n' +
    'down tab\ndown enter\nwait 210\nup tab\nup enter\nwait 20\nend\n');
  const raw = join(dir, 'sound.raw');
  const [file, args] = wineCommand(join(windowsFolder, 'rotorvex.exe'), ['--data', 'data', '--script', 'firing.script'], 60);
  const game = spawn(file, args, { cwd: dir, stdio: 'ignore',
    env: wineEnvironment({ DISPLAY: display.name, SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: 'sound.raw' }) });
  const code = await new Promise((resolve) => game.on('exit', resolve));
  assert.equal(code, 0);
  const bytes = readFileSync(raw);
  let loudest = 0;
  for (let i = 0; i + 1 < bytes.length; i += 2) loudest = Math.max(loudest, Math.abs(bytes.readInt16LE(i)));
  assert.ok(bytes.length > 44100, `only ${bytes.length} bytes of sound`);
  assert.ok(loudest > 1000, `the loudest sample was ${loudest}`);
});
