// The project's unit tests that start no program, built as Windows programs (tests/windows/
// CMakeLists.txt), run under Wine: each must pass whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

import { wineCommand, wineEnvironment, windowsBuild } from '../../web/tests/support/programs.mjs';

const folder = join(windowsBuild, 'unit-tests');
const programs = readdirSync(folder).filter((name) => name.endsWith('.exe')).sort();

// A folder whose program did not build would otherwise go untested without a word.
test('every folder\'s unit tests were built for Windows', () => {
  const folders = ['bot', 'frontend', 'kit', 'levels', 'match', 'platform', 'sound', 'view'];
  assert.deepEqual(programs, folders.map((name) => `windows_test_${name}.exe`));
});

for (const name of programs) {
  test(`${name} passes under Wine`, { timeout: 150000 }, async () => {
    const [file, args] = wineCommand(join(folder, name), ['--gtest_brief=1'], 140);
    const run = await new Promise((resolve) => execFile(file, args, { cwd: folder, env: wineEnvironment(), maxBuffer: 1 << 24 },
      (error, stdout, stderr) => resolve({ code: error ? (error.code ?? -1) : 0, out: stdout + stderr })));
    assert.equal(run.code, 0, run.out);
    assert.match(run.out, /\[  PASSED  \] \d+ tests?\./);
  });
}
