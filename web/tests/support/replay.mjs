// A recording of a run (a script of waits, key changes and clock readings) with more commands put
// in at given passes, for a headless run that captures what the recorded run showed then.

// commandsAt: Map of pass index -> array of command lines to run at the start of that pass.
export function withCommandsAt(recording, commandsAt) {
  const passes = [...commandsAt.keys()].sort((a, b) => a - b);
  const out = [];
  let current = 0;
  let next = 0;
  const putUntil = (limit) => {
    // Every pass up to limit that has commands: wait to it, then its commands.
    while (next < passes.length && passes[next] <= limit) {
      if (passes[next] > current) out.push(`wait ${passes[next] - current}`);
      current = Math.max(current, passes[next]);
      out.push(...commandsAt.get(passes[next]));
      next += 1;
    }
  };
  putUntil(0);
  for (const line of recording.split('\n')) {
    const wait = /^wait (\d+)$/.exec(line.trim());
    if (wait) {
      const target = current + Number(wait[1]);
      putUntil(target);
      if (target > current) out.push(`wait ${target - current}`);
      current = target;
    } else if (line.trim() !== 'end') {
      out.push(line);
    }
  }
  putUntil(Infinity);
  out.push('end');
  return out.join('\n') + '\n';
}
