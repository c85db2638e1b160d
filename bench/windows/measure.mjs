// The Windows build against its budgets, under Wine on a display of its own: the zip's size,
// rotorvex.exe's start to the title (the first start of a fresh Wine server, then warm), and its
// pace in the window in the menu and in a match (passes a second over 700 passes, from the times
// the state captures appear). Writes $RVX_WINDOWS_BUILD/bench/report.md. Run through
// make windows-bench.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { nativeBuild, removeFolder, scratchFolder, wineCommand, wineEnvironment, windowsBuild, windowsFolder }
  from '../../web/tests/support/programs.mjs';
import { sleep, startDisplay } from '../../tests/windows/support/display.mjs';

const lines = [];
const say = (line) => {
  console.log(line);
  lines.push(line);
};

// Runs rotorvex.exe (or with `native`, the Linux program on the same display) on a script;
// resolves with the times (ms from the start) its captures appeared.
async function timedRun(display, dir, script, captures, native = false) {
  writeFileSync(join(dir, 'run.script'), script);
  for (const name of captures) removeFolder(join(dir, name));
  const gameArgs = ['--mute', '--script', 'run.script'];
  const [file, args] = native ? [join(nativeBuild, 'rotorvex'), ['--data', 'data', ...gameArgs]]
    : wineCommand(join(windowsFolder, 'rotorvex.exe'), gameArgs, 60);
  const started = performance.now();
  const env = native ? { ...process.env, DISPLAY: display } : wineEnvironment({ DISPLAY: display });
  const game = spawn(file, args, { cwd: dir, env, stdio: 'ignore' });
  const ended = new Promise((resolve) => game.on('exit', resolve));
  const seen = {};
  while (Object.keys(seen).length < captures.length && performance.now() - started < 60000) {
    for (const name of captures) if (!(name in seen) && existsSync(join(dir, name))) seen[name] = performance.now() - started;
    await sleep(2);
  }
  game.kill('SIGKILL');
  await ended;
  return seen;
}

const zip = statSync(join(windowsBuild, 'rotorvex2-windows-x64.zip')).size;
const exe = statSync(join(windowsFolder, 'rotorvex.exe')).size;
say(`zip: ${(zip / 1048576).toFixed(2)} MiB; rotorvex.exe ${(exe / 1048576).toFixed(2)} MiB stripped`);

const display = await startDisplay();
const dir = scratchFolder('bench-windows');
try {
  // Cold: no Wine server running for the prefix yet.
  spawn('wineserver', ['-k'], { env: wineEnvironment() });
  await sleep(1000);
  const starts = [];
  for (let i = 0; i < 6; ++i) {
    const seen = await timedRun(display.name, dir, 'until title\nstate title.json\nend\n', ['title.json']);
    starts.push(seen['title.json']);
  }
  const warm = starts.slice(1).sort((a, b) => a - b);
  say(`start to the title's first pass: ${starts[0].toFixed(0)} ms with a fresh Wine server; then median ` +
    `${warm[2].toFixed(0)} ms (${warm[0].toFixed(0)} to ${warm[4].toFixed(0)}) over 5 starts`);

  const nativeStarts = [];
  for (let i = 0; i < 5; ++i) {
    nativeStarts.push((await timedRun(display.name, dir, 'until title\nstate title.json\nend\n', ['title.json'], true))['title.json']);
  }
  nativeStarts.sort((a, b) => a - b);
  say(`the Linux program in the same way, for comparison: median ${nativeStarts[2].toFixed(0)} ms ` +
    `(${nativeStarts[0].toFixed(0)} to ${nativeStarts[4].toFixed(0)})`);

  const passes = 700;
  const seen = await timedRun(display.name, dir,
    `until title\npress enter\nuntil menu\nwait 70\nstate a.json\nwait ${passes}\nstate b.json\npress enter\nuntil play\n` +
    `down w\ndown d\ndown tab\ndown up\ndown left\ndown enter\nwait 70\nstate c.json\nwait ${passes}\nstate d.json\nend\n`,
    ['a.json', 'b.json', 'c.json', 'd.json']);
  const rate = (from, to) => ((passes * 1000) / (seen[to] - seen[from])).toFixed(2);
  say(`pace in the window: menu ${rate('a.json', 'b.json')} passes/s, match ${rate('c.json', 'd.json')} passes/s ` +
    '(budget 70 +/- 0.5; each over 700 passes, the capture times read every 2 ms)');
} finally {
  display.stop();
  removeFolder(dir);
}

mkdirSync(join(windowsBuild, 'bench'), { recursive: true });
writeFileSync(join(windowsBuild, 'bench', 'report.md'), '# The Windows build\n\n' + lines.join('\n') + '\n');
