// The same game in another build: its headless runner must give the native program's captures
// byte for byte for the same scripts, and the same exit code, stdout and stderr. The scripts come
// from a seeded generator: for each game mode, from the title through the level selection into a
// match on a level of its own, then both players on random keys, left twice for the menu (once
// resumed, once a new match), with a picture and the state every few hundred passes.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { removeFolder, runHeadless, scratchFolder } from './programs.mjs';

// Layer 0 (320 x 200) and the palette (256 x RGB).
const DumpBytes = 320 * 200 + 256 * 3;

// Flight and fire keys: player 1's, then player 2's.
const PlayerKeys = ['w', 'a', 's', 'd', 'tab', 'up', 'left', 'down', 'right', 'enter'];

// Small, seeded and the same everywhere: mulberry32, giving numbers in [0, 1).
function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A script being written, with the captures it takes and what each state capture should show.
class ScriptWriter {
  lines = [];
  captures = [];  // { name, expect: { scene, gameMode, selectedLevel? } }

  add(...lines) {
    this.lines.push(...lines);
  }

  press(key, times = 1) {
    for (let i = 0; i < times; ++i) this.add(`press ${key}`, 'wait 2');
  }

  capture(name, expect) {
    this.add(`dump ${name}.bin`, `state ${name}.json`);
    this.captures.push({ name, expect });
  }

  text() {
    return [...this.lines, 'end', ''].join('\n');
  }
}

// Both players on random keys for about `passes` passes: each key held or let go now and then,
// sometimes a one-pass press, waits mostly of one pass and now and then longer; a capture every
// captureEvery passes. Every key is up again at the end.
function randomPlay(w, random, { passes, captureEvery, label, expect }) {
  const held = new Set();
  let passed = 0;
  let nextCapture = 0;
  let index = 0;
  while (passed < passes) {
    if (passed >= nextCapture) {
      w.capture(`${label}-${String(index++).padStart(2, '0')}`, expect);
      nextCapture += captureEvery;
    }
    for (const key of PlayerKeys) {
      if (random() >= 0.08) continue;
      w.add(`${held.has(key) ? 'up' : 'down'} ${key}`);
      if (held.has(key)) held.delete(key);
      else held.add(key);
    }
    if (random() < 0.03) {
      const free = PlayerKeys.filter((key) => !held.has(key));
      if (free.length) w.add(`press ${free[Math.floor(random() * free.length)]}`);
    }
    const wait = random() < 0.9 ? 1 : 2 + Math.floor(random() * 6);
    w.add(`wait ${wait}`);
    passed += wait;
  }
  for (const key of held) w.add(`up ${key}`);
}

// From the title to the menu's mode moved there, a level chosen, a match in play on random keys;
// out to the menu and back into the same match, then out again and into a new one.
function matchScript(row) {
  const random = mulberry32(row.seed);
  const w = new ScriptWriter();
  const { gameMode, level } = row;
  const inMenu = { scene: 'menu', gameMode };
  const inPlay = { scene: 'play', gameMode, selectedLevel: level };
  w.add(`clock ${row.clock}`, 'until title', 'wait 3');
  w.capture('a-title', { scene: 'title', gameMode: 0 });
  w.add('press enter', 'until menu', 'wait 1');
  w.press(row.modeKey, row.modePresses);
  w.capture('b-menu', inMenu);
  // Down to "Select level", the level chosen, and back up to "New Game".
  w.press('down', 3);
  w.add('press enter', 'until levels', 'wait 1');
  w.press('down', level);
  w.capture('c-levels', { scene: 'levels', gameMode, selectedLevel: level });
  w.add('press enter', 'until menu', 'wait 1');
  w.press('up', 3);
  w.add('press enter', 'until play');
  randomPlay(w, random, { passes: row.passes, captureEvery: row.captureEvery, label: 'd-play', expect: inPlay });
  w.add('press esc', 'until menu', 'wait 1');
  w.capture('e-menu', inMenu);
  // Escape leaves the menu's cursor on "Return to game": the match goes on where it stood.
  w.add('press enter', 'until play');
  randomPlay(w, random, { passes: row.passes, captureEvery: row.captureEvery, label: 'f-play', expect: inPlay });
  w.add('press esc', 'until menu', 'wait 1');
  w.capture('g-menu', inMenu);
  // "New Game": a new world on the same level.
  w.press('up');
  w.add('press enter', 'until play');
  randomPlay(w, random, { passes: row.passes, captureEvery: row.captureEvery, label: 'h-play', expect: inPlay });
  return w;
}

// One mode each, with its own seed, level and time of day (one shortly before midnight, so that
// the clock goes round it); Capture the flag is reached by Left, round from Deathmatch.
const Matches = [
  { name: 'Deathmatch', gameMode: 0, modeKey: 'right', modePresses: 0, level: 0, seed: 0x5eed0001, clock: 30615.25 },
  { name: 'Chase', gameMode: 1, modeKey: 'right', modePresses: 1, level: 2, seed: 0x5eed0002, clock: 86395.5 },
  { name: 'Race', gameMode: 2, modeKey: 'right', modePresses: 2, level: 5, seed: 0x5eed0003, clock: 43200 },
  { name: 'Capture the flag', gameMode: 3, modeKey: 'left', modePresses: 1, level: 6, seed: 0x5eed0004,
    clock: 55000.75 },
].map((row) => ({ passes: 2000, captureEvery: 250, ...row }));

// Every file under dir but the script, by path relative to it, sorted.
function filesUnder(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(dir, join(entry.parentPath ?? entry.path, entry.name)))
    .filter((path) => path !== 'run.script')
    .sort();
}

// The first file (in sorted order) whose bytes differ, and where; null when all are the same.
function firstDifference(nativeDir, webDir, files) {
  for (const file of files) {
    const a = readFileSync(join(nativeDir, file));
    const b = readFileSync(join(webDir, file));
    if (a.equals(b)) continue;
    let at = 0;
    while (at < a.length && at < b.length && a[at] === b[at]) ++at;
    const byte = (bytes) => (at < bytes.length ? String(bytes[at]) : 'end of file');
    return `${file} differs first at byte ${at} of ${a.length} (native ${byte(a)}, web ${byte(b)})`;
  }
  return null;
}

// Runs the script natively and in the other build, side by side, each in a scratch folder of its own,
// then hands both outcomes and folders to check; the folders go when it is done.
async function withBothRuns(other, prefix, script, extraArgs, check) {
  const nativeDir = scratchFolder(`${prefix}-native`);
  const webDir = scratchFolder(`${prefix}-web`);
  try {
    const [native, web] = await Promise.all([
      runHeadless('native', nativeDir, script, extraArgs),
      runHeadless(other, webDir, script, extraArgs),
    ]);
    // Messages name the run's own folder: the same text stands for each. A Windows program ends
    // its lines as Windows does, and sees the folder on Wine's drive Z:.
    const asWindows = (text, dir) => text.replaceAll('\r\n', '\n').split('Z:' + dir.replaceAll('/', '\\')).join(dir);
    const lines = (text, dir) => (other === 'windows' ? asWindows(text, dir) : text);
    const plain = (outcome, dir) => ({
      code: outcome.code,
      stdout: lines(outcome.stdout, dir).split(dir).join('<folder>'),
      stderr: lines(outcome.stderr, dir).split(dir).join('<folder>'),
    });
    await check({ native: plain(native, nativeDir), web: plain(web, webDir), nativeDir, webDir });
  } finally {
    removeFolder(nativeDir);
    removeFolder(webDir);
  }
}

function assertSameOutcome(run) {
  assert.equal(run.web.code, run.native.code,
               `exit code; native stderr: ${run.native.stderr}web stderr: ${run.web.stderr}`);
  assert.equal(run.web.stderr, run.native.stderr, 'stderr');
  assert.equal(run.web.stdout, run.native.stdout, 'stdout');
}

// The script went where it meant to: every capture written, each state in the scene, mode and level
// it was taken for, and the players moved and fired in the matches.
function assertScriptReachedItsMatch(dir, writer, gameMode) {
  const written = new Set(readdirSync(dir));
  const states = [];
  for (const { name, expect } of writer.captures) {
    assert.ok(written.has(`${name}.bin`) && written.has(`${name}.json`), `capture ${name} was not written`);
    assert.equal(readFileSync(join(dir, `${name}.bin`)).length, DumpBytes, `${name}.bin: size of a dump`);
    const state = JSON.parse(readFileSync(join(dir, `${name}.json`), 'utf8'));
    assert.equal(state.scene, expect.scene, `${name}: scene`);
    assert.equal(state.gameMode, expect.gameMode, `${name}: game mode`);
    if (expect.selectedLevel !== undefined) assert.equal(state.selectedLevel, expect.selectedLevel, `${name}: level`);
    if (expect.scene === 'play') states.push(state);
  }
  assert.ok(states.length >= 12, `only ${states.length} captures in play`);
  for (const player of [0, 1]) {
    const places = new Set(states.map((s) => `${s.players[player].px},${s.players[player].py}`));
    assert.ok(places.size > 3, `player ${player + 1} of mode ${gameMode} hardly moved: ${[...places]}`);
  }
  assert.ok(states.some((s) => s.ammo.some((slot) => slot.active !== 0)), 'no shot was seen in flight');
}

// The two suites for `other` ('web': the wasm runner under node; 'windows': the Windows program
// under Wine), named by `name`.
export function describeSameGame(other, name) {
  describe(`${name} plays the same game as the native program`, { concurrency: true }, () => {
    for (const row of Matches) {
      test(`${row.name}: random keys of both players, with menus between`, async () => {
        const writer = matchScript(row);
        await withBothRuns(other, `same-${row.gameMode}`, writer.text(), [], (run) => {
          assert.equal(run.native.code, 0, `native run failed: ${run.native.stderr}`);
          assertSameOutcome(run);
          assertScriptReachedItsMatch(run.nativeDir, writer, row.gameMode);
          const files = filesUnder(run.nativeDir);
          assert.deepEqual(filesUnder(run.webDir), files, 'the files the two runs left');
          const difference = firstDifference(run.nativeDir, run.webDir, files);
          if (difference) assert.fail(difference);
        });
      });
    }
  });

  describe(`a faulty run ends the same way in ${name} and natively`, { concurrency: true }, () => {
    const cases = [
      { name: 'an unknown command', script: 'until title\nfly high\nend\n' },
      { name: 'an unknown key', script: 'until title\npress hyperspace\nend\n' },
      { name: 'an unknown scene', script: 'until lobby\nend\n' },
      { name: 'a wait without its count', script: 'wait\nend\n' },
      { name: 'a capture that cannot be written',
        script: 'until title\npress enter\nuntil menu\ndump no/such/folder.bin\nend\n' },
      { name: 'the pass limit reached',
        script: 'until title\npress enter\nuntil menu\nwait 500\nend\n', extraArgs: ['--max-passes', '200'] },
    ];
    for (const c of cases) {
      test(c.name, async () => {
        await withBothRuns(other, 'faulty', c.script, c.extraArgs ?? [], (run) => {
          assert.notEqual(run.native.code, 0, 'the native run did not fail');
          assert.notEqual(run.native.stderr, '', 'the native run gave no message');
          assertSameOutcome(run);
        });
      });
    }
  });
}
