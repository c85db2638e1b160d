// Names in any script on the Windows program's command line: a data folder and a script whose
// names are not in the local code page are found, and a capture lands beside a name of the same
// kind. (Wine reads the Unix command line as UTF-8 in a UTF-8 locale; Windows itself hands the
// program UTF-16.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { bundledData, removeFolder, scratchFolder, wineCommand, wineEnvironment, windowsFolder }
  from '../../web/tests/support/programs.mjs';

test('a data folder, a script and a capture named in Cyrillic and with accents', { timeout: 60000 }, async () => {
  const dir = scratchFolder('windows-names');
  try {
    const folder = join(dir, 'Zoë-Игра');
    mkdirSync(folder);
    cpSync(bundledData, join(folder, 'data'), { recursive: true });
    writeFileSync(join(folder, 'sçript.script'), 'until title\npress enter\nuntil menu\nstate Zoë-Игра/menü.json\nend\n');
    const [file, args] = wineCommand(join(windowsFolder, 'rotorvex-headless.exe'),
      ['--headless', '--data', 'Zoë-Игра/data', '--script', 'Zoë-Игра/sçript.script'], 50);
    const run = await new Promise((resolve) => execFile(file, args, { cwd: dir, env: wineEnvironment({ LANG: 'C.UTF-8' }) },
      (error, stdout, stderr) => resolve({ code: error ? (error.code ?? -1) : 0, stderr })));
    assert.equal(run.code, 0, run.stderr);
    assert.ok(existsSync(join(folder, 'menü.json')), 'the capture is not where its name says');
  } finally {
    removeFolder(dir);
  }
});
