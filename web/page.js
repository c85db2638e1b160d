// The page around the game: the canvas and its size, the start click, fullscreen, sound, the
// player's saved folder in the browser's storage, downloads, and window.rvx for tools and tests.
// rotorvex.js calls in through Module.rvxPage.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const view = document.getElementById('view');
  const viewContext = view.getContext('2d', { alpha: false });
  const sharp = document.createElement('canvas');
  const sharpContext = sharp.getContext('2d', { alpha: false });
  const start = document.getElementById('start');
  const status = document.getElementById('status');
  let image = null;

  // The scene and the pass count as the game's state captures name them; workSeconds: the time
  // the game has run between the browser's turns; stores: how many times the saved folder has
  // reached the browser's storage;  // sound: the blocks the page's audio has played and the loudest sample in them (a tool may set
  // it back to 0).
  // net: online, the match code, "relayed" once connected, the last confirmed frame summed and
  // its checksum; netLog(): the bytes of the page's net log, as the program writes one.
  window.rvx = {
    scene: '', pass: -1, workSeconds: 0, ended: false, exitCode: null, stores: 0, sound: { blocks: 0, loudest: 0 },
    net: { code: '', path: '', frame: -1, checksum: '' },
    netLog: () => { try { return FS.readFile(NetLog); } catch (error) { return new Uint8Array(0); } },
  };

  // The options a page's address may give, each as ?name or ?name=value. Nothing else reaches
  // the program's command line; --record writes to a fixed file in memory only.
  function argumentsFromAddress(search) {
    const query = new URLSearchParams(search);
    const args = [];
    if (query.has('computer')) args.push('--computer', query.get('computer') || '2');
    if (query.has('seed')) args.push('--computer-seed', query.get('seed'));
    if (query.has('mute')) args.push('--mute');
    if (query.has('record')) args.push('--record', '/tmp/recording.script');
    // Online through the match server the page came from (the server serves the page on its
    // WebSocket's port), or the one ?server= names.
    const server = query.get('server') || window.location.host;
    if (query.has('host')) args.push('--host', '--server', server, '--net-log', NetLog);
    else if (query.has('join')) args.push('--join', query.get('join'), '--server', server, '--net-log', NetLog);
    return args;
  }
  const NetLog = '/tmp/net.log';
  const search = new URLSearchParams(window.location.search);
  const online = search.has('host') || search.has('join');

  // 4:3 as on the monitor of the day, as the window shows it: the picture blown up by the largest
  // whole multiple that fits, sharp, then stretched smoothly to the 4:3 box that fits the stage.
  // (CSS cannot do the two steps: a pixelated canvas stays pixelated through any stretch.)
  function fit() {
    const width = stage.clientWidth, height = stage.clientHeight;
    const boxWidth = Math.floor(Math.min(width, height * 4 / 3)), boxHeight = Math.floor(boxWidth * 3 / 4);
    Object.assign(view.style, {
      width: boxWidth + 'px', height: boxHeight + 'px',
      left: Math.floor((width - boxWidth) / 2) + 'px', top: Math.floor((height - boxHeight) / 2) + 'px',
    });
    const ratio = window.devicePixelRatio || 1;
    view.width = Math.max(1, Math.round(boxWidth * ratio));
    view.height = Math.max(1, Math.round(boxHeight * ratio));
    show();
  }
  function show() {
    const whole = Math.max(1, Math.floor(Math.min(view.width / canvas.width, view.height / canvas.height)));
    if (sharp.width !== canvas.width * whole || sharp.height !== canvas.height * whole) {
      sharp.width = canvas.width * whole;
      sharp.height = canvas.height * whole;
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(canvas, 0, 0, sharp.width, sharp.height);
    viewContext.imageSmoothingEnabled = true;
    viewContext.drawImage(sharp, 0, 0, view.width, view.height);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    view.focus();
  });

  // Browsers start sound only after the player has done something on the page.
  let audio = null;
  function resumeSound() {
    if (audio && audio.state !== 'running') audio.resume().catch(() => {});
  }
  function wake() {
    if (!start.hidden) {
      start.hidden = true;
      view.focus();
    }
    resumeSound();
  }
  // After the farewell the game has ended: playing again is a fresh page.
  const gameOver = () => window.rvx.ended || window.rvx.scene === 'farewell';
  start.addEventListener('click', () => (gameOver() ? playWith({}) : wake()));

  // The start panel: another way to play starts the game again with it in the address. Its
  // clicks and keys stay its own, and do not start the two-player game behind it.
  const panel = document.getElementById('panel');
  function playWith(options) {
    const query = new URLSearchParams(options).toString();
    // The same address again (two players here, on a page opened plain) loads it afresh.
    if ('?' + query === window.location.search || (!query && !window.location.search)) window.location.reload();
    else window.location.search = query;
  }
  document.getElementById('two-players').addEventListener('click', () => {
    if (gameOver() || window.location.search) playWith({});
    else wake();
  });
  for (const button of panel.querySelectorAll('[data-computer]')) {
    button.addEventListener('click', () => playWith({ computer: '2:' + button.dataset.computer }));
  }
  document.getElementById('host').addEventListener('click', () => playWith({ host: '' }));
  const joinCode = document.getElementById('join-code');
  // A code as a friend reads it out: any case, spaces, the dash left out. (The game itself reads
  // O as 0 and I or L as 1.)
  function join() {
    const code = joinCode.value.replace(/\s+/g, '').toUpperCase();
    if (code) playWith({ join: /^[0-9A-Z]{8}$/.test(code) ? code.slice(0, 4) + '-' + code.slice(4) : code });
  }
  document.getElementById('join').addEventListener('click', join);
  joinCode.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') join();
  });
  panel.addEventListener('click', (event) => event.stopPropagation());
  // A page opened for a way of playing has chosen it: the click starts that.
  if (search.has('computer') || online) {
    panel.hidden = true;
    document.getElementById('begin').textContent = 'Click to play';
  }

  // While hosting: the code, large, to tell the other player, and who is there.
  const onlineBox = document.getElementById('online');
  document.getElementById('copy').addEventListener('click', () => {
    navigator.clipboard?.writeText(window.rvx.net.code).catch(() => {});
    view.focus();
  });
  function tellNet(code, path, frame, checksum) {
    const net = window.rvx.net;
    if (search.has('host') && code && code !== net.code) {
      document.getElementById('code').textContent = code;
      onlineBox.hidden = false;
    }
    if (search.has('host') || search.has('join')) {
      document.getElementById('who').textContent = path ? 'Player 2 is connected (' + path + ')' : '';
    }
    Object.assign(net, { code, path, frame, checksum });
  }
  // A hidden tab gets its timers slowed to a trickle, and the game with them: its sound stops
  // too, rather than drone on.
  document.addEventListener('visibilitychange', () => {
    if (!audio) return;
    if (document.hidden) audio.suspend().catch(() => {});
    else if (start.hidden) audio.resume().catch(() => {});
  });
  // Any key starts the two players here, as a click does; Tab instead steps into the panel, and
  // keys pressed in it are its own. After the farewell a key leaves the panel up. Taken before
  // the game's own listener (capture, added first) so that the game never sees Tab stepping in.
  window.addEventListener('keydown', (event) => {
    resumeSound();
    if (start.hidden || panel.contains(document.activeElement)) return;
    if (event.key === 'Tab' && !panel.hidden) {
      event.preventDefault();
      panel.querySelector('button').focus();
    } else if (!gameOver()) {
      wake();
    }
  }, true);

  function startAudio(rate, mix) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: rate });
    } catch (error) {
      console.warn('rotorvex: no sound:', error);
      return;
    }
    // The mix is made at the game's rate; at another it would play out of tune.
    if (audio.sampleRate !== rate) {
      console.warn(`rotorvex: no sound: the browser plays at ${audio.sampleRate} Hz, not ${rate}`);
      audio.close().catch(() => {});
      audio = null;
      return;
    }
    const block = 2048;
    const node = audio.createScriptProcessor(block, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
      const samples = mix(left.length);
      let loudest = 0;
      for (let i = 0; i < left.length; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
        loudest = Math.max(loudest, Math.abs(samples[2 * i]), Math.abs(samples[2 * i + 1]));
      }
      window.rvx.sound.blocks += 1;
      window.rvx.sound.loudest = Math.max(window.rvx.sound.loudest, loudest);
    };
    node.connect(audio.destination);
  }

  function paint(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    show();
  }

  function offerDownload(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    status.textContent = 'Screenshot: ' + name;
  }

  // The player's folder (/saved) lives in IndexedDB: read before the game starts, written back
  // shortly after any file in it changes (the options' S, F8's sound setting, the first copy).
  let storing = false, storeAgain = false, storeTimer = null;
  function store() {
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    FS.syncfs(false, (error) => {
      storing = false;
      if (error) console.error('rotorvex: cannot keep the saved files:', error);
      else window.rvx.stores += 1;
      if (storeAgain) {
        storeAgain = false;
        store();
      }
    });
  }
  function savedChanged() {
    if (!storeTimer) storeTimer = setTimeout(() => { storeTimer = null; store(); }, 50);
  }
  function inSaved(path) {
    return typeof path === 'string' && path.startsWith('/saved/');
  }
  function watchSaved() {
    const byPath = { rename: 1, unlink: 0, mkdir: 0, rmdir: 0, truncate: 0 };
    for (const name of Object.keys(byPath)) {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(FS, args);
        if (inSaved(args[byPath[name]]) || inSaved(args[0])) savedChanged();
        return result;
      };
    }
    for (const name of ['write', 'ftruncate']) {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(FS, args);
        const stream = name === 'write' ? args[0] : FS.getStream(args[0]);
        if (stream && inSaved(stream.path)) savedChanged();
        return result;
      };
    }
  }

  // rvx.shotOfNextPass(): the canvas as the next pass starts, with that pass's number and scene;
  // the same screen a capture of that pass shows in a headless run of the same keys.
  const shotsWanted = [];
  window.rvx.shotOfNextPass = () => new Promise((resolve) => shotsWanted.push(resolve));
  function takeShot(scene, pass) {
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    const shot = { scene, pass, width: canvas.width, height: canvas.height, rgba: btoa(text) };
    for (const resolve of shotsWanted.splice(0)) resolve(shot);
  }

  window.Module = {
    arguments: argumentsFromAddress(window.location.search),
    preRun: [() => {
      FS.mkdir('/saved');
      FS.mount(FS.filesystems.IDBFS, {}, '/saved');
      addRunDependency('saved');
      FS.syncfs(true, (error) => {
        if (error) console.error('rotorvex: cannot read the saved files:', error);
        watchSaved();
        removeRunDependency('saved');
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.error(text);
      // The program's own messages, not the usage text that may follow one.
      if (text.startsWith('rotorvex: ')) status.textContent = text;
    },
    rvxPage: {
      paint,
      tellPass: (scene, pass, workSeconds) => {
        // The farewell: the panel again, for another way to play.
        if (scene === 'farewell' && window.rvx.scene !== 'farewell') {
          start.hidden = false;
          panel.hidden = false;
        }
        window.rvx.scene = scene;
        window.rvx.pass = pass;
        window.rvx.workSeconds = workSeconds;
        if (shotsWanted.length) takeShot(scene, pass);
      },
      tellNet,
      // Keys pressed in the start panel are the panel's: Tab moves between its controls, Enter
      // and Space press them, and the game does not take them.
      keysForPage: () => panel.contains(document.activeElement),
      tellEnd: (exitCode) => {
        window.rvx.ended = true;
        window.rvx.exitCode = exitCode;
        if (!status.textContent) status.textContent = 'The game has ended: reload the page to play again.';
      },
      offerDownload,
      toggleFullscreen,
      startAudio,
    },
  };
})();
