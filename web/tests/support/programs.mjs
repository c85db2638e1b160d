// The two builds of the game the web tests run: the native program and the web build's headless
// runner under node, each in a scratch folder with its own copy of the bundled data set.
import { execFile } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the web tests through make web-test`);
  return value;
}

export const webBuild = required('RVX_WEB_BUILD');
export const nativeBuild = required('RVX_NATIVE_BUILD');
export const siteDir = join(webBuild, 'site');
// The Windows build's folder (make windows-test), and in it the zip's folder as a player unpacks
// it, whose programs run under Wine.
export const windowsBuild = process.env.RVX_WINDOWS_BUILD || '';
export const windowsFolder = join(windowsBuild, 'zip', 'rotorvex2-windows-x64');
export const bundledData = join(nativeBuild, 'dist', 'data');

// A folder of its own for one run, with a copy of the data set in data/; removed by the caller.
export function scratchFolder(prefix) {
  const dir = mkdtempSync(join(tmpdir(), `rvx-${prefix}-`));
  cpSync(bundledData, join(dir, 'data'), { recursive: true });
  return dir;
}

export function removeFolder(dir) {
  rmSync(dir, { recursive: true, force: true });
}

// Runs a script headless in dir (captures land there): natively, or the web build under node.
// Resolves with { code, stdout, stderr }.
export function runHeadless(build, dir, scriptText, extraArgs = []) {
  writeFileSync(join(dir, 'run.script'), scriptText);
  const gameArgs = ['--headless', '--data', join(dir, 'data'), '--script', 'run.script', ...extraArgs];
  const [file, args] =
    build === 'native'
      ? [join(nativeBuild, 'rotorvex'), gameArgs]
      : build === 'windows'
        ? wineCommand(join(windowsFolder, 'rotorvex-headless.exe'), gameArgs)
        // 3.1.6's loader takes node's own fetch for a browser's and fails on a file path.
        : [process.execPath, ['--no-experimental-fetch', join(webBuild, 'headless', 'rotorvex-headless.js'), ...gameArgs]];
  return new Promise((resolve) => {
    execFile(file, args, { cwd: dir, timeout: 120000, maxBuffer: 1 << 24, env: build === 'windows' ? wineEnvironment() : process.env }, (error, stdout, stderr) => {
      resolve({ code: error ? (error.code ?? -1) : 0, stdout, stderr });
    });
  });
}

// A Windows program under Wine, in the Windows build's own Wine prefix, its 'timeout' the last
// word should Wine hang on to it: [file, args] for execFile or spawn.
export function wineCommand(exe, args, seconds = 110) {
  return ['timeout', ['-k', '5', String(seconds), 'wine', exe, ...args]];
}

export function wineEnvironment(more = {}) {
  return { ...process.env, WINEPREFIX: join(windowsBuild, 'wineprefix'), WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=', ...more };
}

// The first match of `pattern` in the text `read()` returns (a program's output so far), waited
// for up to `ms`; null if it does not come.
export async function waitForMatch(read, pattern, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const found = pattern.exec(read());
    if (found || Date.now() > deadline) return found;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
