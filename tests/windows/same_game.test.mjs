// The Windows program against the native one: rotorvex-headless.exe under Wine plays the same
// game byte for byte, and ends a faulty run the same way.
import { describeSameGame } from '../../web/tests/support/same_game.mjs';

describeSameGame('windows', 'the Windows build');

// Two computer pilots, a match long enough for each to score, recorded by the Windows program;
// the native program flies the same match and, replaying the recording, reaches the same states.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { removeFolder, runHeadless, scratchFolder } from '../../web/tests/support/programs.mjs';
import { withCommandsAt } from '../../web/tests/support/replay.mjs';

test('the Windows build: the computer pilots fly the same, and a recording replays natively', { timeout: 120000 }, async () => {
  const dirs = ['windows', 'native', 'replay'].map((name) => scratchFolder(`computer-${name}`));
  try {
    let script = 'clock 40000\nuntil title\npress enter\nuntil menu\npress enter\nuntil play\n';
    for (let i = 0; i < 8; ++i) script += `wait 500\nstate play-${i}.json\n`;
    const computers = ['--computer', '1:hard,2:easy', '--computer-seed', '77'];
    const [windows, native] = await Promise.all([
      runHeadless('windows', dirs[0], script + 'end\n', [...computers, '--record', 'match.rec']),
      runHeadless('native', dirs[1], script + 'end\n', computers),
    ]);
    assert.equal(windows.code, 0, windows.stderr);
    assert.equal(native.code, 0, native.stderr);
    const states = (dir) => [...Array(8).keys()].map((i) => readFileSync(join(dir, `play-${i}.json`), 'utf8'));
    assert.deepEqual(states(dirs[0]), states(dirs[1]));
    const last = JSON.parse(states(dirs[0])[7]);
    assert.ok(last.players.some((player) => player.frags > 0 || player.score > 0), 'nobody scored');

    // The recording played as a script, a state taken at each pass the Windows run took one.
    const captures = new Map(states(dirs[0]).map((text, i) => [JSON.parse(text).pass, [`state play-${i}.json`]]));
    const recording = readFileSync(join(dirs[0], 'match.rec'), 'utf8');
    const replay = await runHeadless('native', dirs[2], withCommandsAt(recording, captures));
    assert.equal(replay.code, 0, replay.stderr);
    assert.deepEqual(states(dirs[2]), states(dirs[0]));
  } finally {
    dirs.forEach(removeFolder);
  }
});
