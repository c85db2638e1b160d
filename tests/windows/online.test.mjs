// Online between the two systems: rotorvex-headless.exe under Wine hosts on a free UDP port of
// the loopback address, the native program joins it by address, both fly and fire for 20 s, the
// host pauses with Escape; each net log, played again by the native program, ends on the same
// confirmed frame and checksum, and so does the Windows program's replay of its own log. And a
// Windows joiner meets a native host by its match code through the match server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { nativeBuild, removeFolder, scratchFolder, waitForMatch, wineCommand, wineEnvironment, windowsFolder }
  from '../../web/tests/support/programs.mjs';

const FlyingPasses = 1500;  // over 20 s at 70 a second
const HostScript = `until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\ndown d\ndown w\ndown tab\nwait ${FlyingPasses}\n` +
  'up d\nup w\nup tab\npress esc\nuntil menu\nstate paused.json\nwait 20\nend\n';
const JoinerScript = `until title\npress enter\nuntil play\ndown left\ndown enter\nwait ${FlyingPasses}\nup left\nup enter\n` +
  'until netwait\nstate paused.json\nuntil notice\nwait 2\npress enter\nwait 10\n';

function finished(child) {
  let said = '';
  child.stderr.on('data', (chunk) => { said += chunk; });
  const ended = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { said: () => said, ended };
}

// A net log played again: its last line, "net replay: frame N checksum H".
function replayed(command, args, options) {
  return new Promise((resolve) => execFile(command, args, { timeout: 60000, ...options }, (error, stdout, stderr) =>
    resolve({ code: error ? (error.code ?? -1) : 0, stdout: stdout.replaceAll('\r\n', '\n'), stderr })));
}

test('a Windows host and a native joiner play a match whose net logs agree', { timeout: 180000 }, async () => {
  const hostDir = scratchFolder('windows-host'), joinerDir = scratchFolder('windows-joiner');
  try {
    writeFileSync(join(hostDir, 'run.script'), HostScript);
    writeFileSync(join(joinerDir, 'run.script'), JoinerScript);
    const [file, args] = wineCommand(join(windowsFolder, 'rotorvex-headless.exe'),
      ['--headless', '--data', 'data', '--script', 'run.script', '--net-log', 'net.log', '--host', '0'], 150);
    const host = finished(spawn(file, args, { cwd: hostDir, env: wineEnvironment(), stdio: ['ignore', 'ignore', 'pipe'] }));
    const port = (await waitForMatch(host.said, /hosting on UDP port (\d+)/, 30000))?.[1];
    assert.ok(port, `the Windows host said no port: ${host.said()}`);
    const joiner = finished(spawn(join(nativeBuild, 'rotorvex'), ['--headless', '--data', 'data', '--script', 'run.script',
      '--net-log', 'net.log', '--join', `127.0.0.1:${port}`], { cwd: joinerDir, stdio: ['ignore', 'ignore', 'pipe'] }));
    assert.equal(await host.ended, 0, host.said());
    assert.equal(await joiner.ended, 0, joiner.said());
    for (const dir of [hostDir, joinerDir]) {
      assert.match(readFileSync(join(dir, 'paused.json'), 'utf8'), /"scene":"(menu|netwait)"/);
    }

    const native = await Promise.all([hostDir, joinerDir].map((dir) =>
      replayed(join(nativeBuild, 'rotorvex'), ['--headless', '--data', 'data', '--net-replay', 'net.log'], { cwd: dir })));
    for (const run of native) assert.equal(run.code, 0, run.stderr);
    assert.match(native[0].stdout, /^net replay: frame \d+ checksum [0-9a-f]{16}\n$/);
    assert.equal(native[1].stdout, native[0].stdout, 'the joiner\'s log against the host\'s');
    const [wine, wineArgs] = wineCommand(join(windowsFolder, 'rotorvex-headless.exe'),
      ['--headless', '--data', 'data', '--net-replay', 'net.log'], 50);
    const onWindows = await replayed(wine, wineArgs, { cwd: hostDir, env: wineEnvironment() });
    assert.equal(onWindows.stdout, native[0].stdout, 'the Windows program\'s replay of its log');
  } finally {
    removeFolder(hostDir);
    removeFolder(joinerDir);
  }
});

test('a Windows joiner meets a native host by its code through the match server', { timeout: 120000 }, async () => {
  const hostDir = scratchFolder('windows-code-host'), joinerDir = scratchFolder('windows-code-joiner');
  const server = spawn(join(nativeBuild, 'rotorvex-server'), ['--bind', '127.0.0.1', '--port', '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const serverSaid = finished(server);
  try {
    const address = (await waitForMatch(serverSaid.said, /listening on UDP (\S+?)[,\n]/, 10000))?.[1];
    assert.ok(address, serverSaid.said());
    writeFileSync(join(hostDir, 'run.script'), 'until title\npress enter\nuntil menu\nwait 2\npress enter\nuntil play\nwait 300\n' +
      'press esc\nuntil menu\nwait 20\nend\n');
    writeFileSync(join(joinerDir, 'run.script'), 'until title\npress enter\nuntil play\ndown up\nuntil netwait\nuntil notice\nwait 2\npress enter\nwait 10\n');
    const host = finished(spawn(join(nativeBuild, 'rotorvex'), ['--headless', '--data', 'data', '--script', 'run.script',
      '--net-log', 'net.log', '--host', '0', '--server', address], { cwd: hostDir, stdio: ['ignore', 'ignore', 'pipe'] }));
    const code = (await waitForMatch(host.said, /match code (\S{9})/, 20000))?.[1];
    assert.ok(code, host.said());
    const [file, args] = wineCommand(join(windowsFolder, 'rotorvex-headless.exe'),
      ['--headless', '--data', 'data', '--script', 'run.script', '--net-log', 'net.log', '--join', code, '--server', address], 100);
    const joiner = finished(spawn(file, args, { cwd: joinerDir, env: wineEnvironment(), stdio: ['ignore', 'ignore', 'pipe'] }));
    assert.equal(await joiner.ended, 0, joiner.said());
    assert.equal(await host.ended, 0, host.said());
    assert.match(joiner.said(), /rotorvex: connected direct, round trip \d+ ms/);
    const replays = await Promise.all([hostDir, joinerDir].map((dir) =>
      replayed(join(nativeBuild, 'rotorvex'), ['--headless', '--data', 'data', '--net-replay', 'net.log'], { cwd: dir })));
    assert.match(replays[0].stdout, /^net replay: frame \d+ checksum [0-9a-f]{16}\n$/);
    assert.equal(replays[1].stdout, replays[0].stdout);
  } finally {
    server.kill('SIGTERM');
    removeFolder(hostDir);
    removeFolder(joinerDir);
  }
});
