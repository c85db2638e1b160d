// The page around the game: the canvas and its size, the start click, fullscreen, sound, the
// player's saved folder in the browser's storage, downloads, and window.rvx for tools and tests.
// rotorvex.js calls in through Module.rvxPage.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const start = document.getElementById('start');
  const status = document.getElementById('status');
  let image = null;

  // The scene and the pass count as the game's state captures name them; stores: how many
  // times the saved folder has reached the browser's storage.
  window.rvx = { scene: '', pass: -1, ended: false, exitCode: null, stores: 0 };

  // The options a page's address may give, each as ?name or ?name=value. Nothing else reaches
  // the program's command line; --record writes to a fixed file in memory only.
  function argumentsFromAddress(search) {
    const query = new URLSearchParams(search);
    const args = [];
    if (query.has('computer')) args.push('--computer', query.get('computer') || '2');
    if (query.has('seed')) args.push('--computer-seed', query.get('seed'));
    if (query.has('mute')) args.push('--mute');
    if (query.has('record')) args.push('--record', '/tmp/recording.script');
    return args;
  }

  // 4:3 as on the monitor of the day: the largest whole multiple of 320x200 that fits, drawn
  // sharp, then stretched smoothly to the 4:3 box that fits the stage.
  function fit() {
    const width = stage.clientWidth, height = stage.clientHeight;
    const boxWidth = Math.min(width, height * 4 / 3), boxHeight = boxWidth * 3 / 4;
    const whole = Math.max(1, Math.floor(Math.min(boxWidth / 320, boxHeight / 200)));
    canvas.style.width = 320 * whole + 'px';
    canvas.style.height = 200 * whole + 'px';
    const scaleX = boxWidth / (320 * whole), scaleY = boxHeight / (200 * whole);
    canvas.style.transform = `scale(${scaleX}, ${scaleY}) translate(-50%, -50%)`;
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
    canvas.focus();
  });

  // Browsers start sound only after the player has done something on the page.
  let audio = null;
  function wake() {
    start.hidden = true;
    canvas.focus();
    if (audio && audio.state !== 'running') audio.resume().catch(() => {});
  }
  start.addEventListener('click', wake);
  window.addEventListener('keydown', wake);

  function startAudio(rate, mix) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: rate });
    } catch (error) {
      console.warn('rotorvex: no sound:', error);
      return;
    }
    const block = 2048;
    const node = audio.createScriptProcessor(block, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
      const samples = mix(left.length);
      for (let i = 0; i < left.length; ++i) {
        left[i] = samples[2 * i] / 32768;
        right[i] = samples[2 * i + 1] / 32768;
      }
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
    canvas,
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
      status.textContent = text;
    },
    rvxPage: {
      paint,
      tellPass: (scene, pass) => {
        window.rvx.scene = scene;
        window.rvx.pass = pass;
        if (shotsWanted.length) takeShot(scene, pass);
      },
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
