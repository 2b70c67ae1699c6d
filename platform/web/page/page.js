// The page around the game: loads it, feeds it the player's keys and pointer, paces its
// frames, keeps its folder in the browser's storage, plays its music and offers its
// screenshots as downloads.
'use strict';

(function () {
  var GameWidth = 640, GameHeight = 480;
  // The desktop game's shortest frame; a frame never starts sooner after the one before.
  var MinFrameMs = 16;
  // Frames and presents measured for the statistics.
  var StatsWindow = 600;
  // The game's working folder, kept in IndexedDB, and where the page's files put its media.
  var SaveFolder = '/save', MediaFolder = '/game/Media', MediaLink = SaveFolder + '/Media';

  // SDL's event types, as the driver (SDL_webvideo.c) reads them.
  var KeyDown = 1, KeyUp = 2, Motion = 3, ButtonDown = 4, ButtonUp = 5, Focus = 6;
  // SDL's application states.
  var MouseFocus = 1, InputFocus = 2, Active = 4;

  var canvas = document.getElementById('screen');
  var message = document.getElementById('message');
  var fullscreenButton = document.getElementById('fullscreen');
  var musicButton = document.getElementById('music');

  var frameTimes = [], presentTimes = [], framesRun = 0, looping = false, lastFrameStart = null;
  var heldKeys = {}, heldButtons = {}, pointerInside = false;
  var image = null, context = null;

  // Where the game cannot run at all, the page shows why and nothing else.
  function ShowFailure(text) {
    fullscreenButton.hidden = musicButton.hidden = true;
    ShowMessage(text, null);
  }

  // The button, when there is one, starts the page afresh: "Play again", "Try again".
  function ShowMessage(text, buttonLabel) {
    message.textContent = text;
    if (buttonLabel) {
      var again = document.createElement('button');
      again.id = 'play-again';
      again.type = 'button';
      again.textContent = buttonLabel;
      again.addEventListener('click', function () { location.reload(); });
      message.appendChild(document.createElement('br'));
      message.appendChild(again);
      again.focus();
    }
    message.hidden = false;
  }

  function Record(times, ms) {
    times.push(ms);
    if (times.length > StatsWindow) times.shift();
  }

  function Percentiles(times) {
    var sorted = times.slice().sort(function (a, b) { return a - b; });
    if (sorted.length === 0) return { medianMs: 0, p99Ms: 0 };
    return {
      medianMs: sorted[Math.floor(sorted.length / 2)],
      p99Ms: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 99 / 100))],
    };
  }

  window.quorb = {
    frameStats: function () {
      var p = Percentiles(frameTimes);
      return { frames: frameTimes.length, medianMs: p.medianMs, p99Ms: p.p99Ms };
    },
    presentStats: function () { return Percentiles(presentTimes); },
    frameCount: function () { return framesRun; },
    running: function () { return looping; },
    firstFrameMs: null,
    // For layout.js: the canvas fitted again once the stage has moved.
    fitCanvas: function () { FitCanvas(); },
    // What the player hears: the track's volume, 0 when muted (null before it is loaded).
    musicVolume: function () { return music ? (music.muted ? 0 : music.volume) : null; },
  };

  // ---- Input: the page's events, queued for the driver in game pixels and SDL key symbols.

  function Queue(type, a, b, c) {
    Module.webEvents.push([type, a || 0, b || 0, c || 0]);
  }

  // Keys by their place on the keyboard, so w, a, s, d sit where the player expects them
  // whatever the layout; the function keys stay the browser's.
  var NamedKeys = {
    Escape: 27, Enter: 13, NumpadEnter: 271, Space: 32, Tab: 9, Backspace: 8, Delete: 127,
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276,
    Insert: 277, Home: 278, End: 279, PageUp: 280, PageDown: 281,
    ShiftRight: 303, ShiftLeft: 304, ControlRight: 305, ControlLeft: 306, AltRight: 307, AltLeft: 308,
    Minus: 45, Equal: 61, BracketLeft: 91, BracketRight: 93, Backslash: 92, Semicolon: 59,
    Quote: 39, Backquote: 96, Comma: 44, Period: 46, Slash: 47,
  };

  function KeySymbol(code) {
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3) + 32;
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    if (/^Numpad[0-9]$/.test(code)) return 256 + code.charCodeAt(6) - 48;
    return NamedKeys[code] || 0;
  }

  // The places of the letter block as a desktop X server numbers them, so that the game finds
  // the keys at W, A, S, D on any layout, as it does on the desktop.
  var KeyPlaces = {};
  [[24, 'KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight'],
    [38, 'KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote'],
    [52, 'KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash'],
    [20, 'Minus Equal']].forEach(function (row) {
    row[1].split(' ').forEach(function (code, i) { KeyPlaces[code] = row[0] + i; });
  });
  KeyPlaces.Backslash = 51;

  // A key of the letter block is the character it types on the player's layout (so M mutes
  // where M is), or its US letter when it types none the game knows (another script, a dead key).
  function KeyOfLayout(event) {
    var sym = KeySymbol(event.code);
    if (!KeyPlaces[event.code] || typeof event.key !== 'string' || event.key.length !== 1) return sym;
    var c = event.key.toLowerCase().charCodeAt(0);
    return c > 32 && c < 123 && c !== 37 ? c : sym;
  }

  function OnKey(event, down) {
    // Once the game has ended the page's own buttons take the keys.
    if (!looping) return;
    // A key goes up as the symbol it went down as, whatever modifier came between.
    var sym = heldKeys[event.code] || KeyOfLayout(event);
    // Browser shortcuts (reload, tabs, copy) keep working.
    if (!sym || event.ctrlKey && sym < 300 || event.metaKey) return;
    event.preventDefault();
    if (down) StartMusicOnGesture();
    if (down === !!heldKeys[event.code]) return;
    heldKeys[event.code] = down ? sym : 0;
    Queue(down ? KeyDown : KeyUp, sym, KeyPlaces[event.code]);
  }

  function GamePoint(event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.floor((event.clientX - box.left) * GameWidth / box.width);
    var y = Math.floor((event.clientY - box.top) * GameHeight / box.height);
    return [Math.max(0, Math.min(GameWidth - 1, x)), Math.max(0, Math.min(GameHeight - 1, y))];
  }

  // As in a desktop window, the game follows the pointer only over its picture (or while a
  // button is held, when the canvas captures the pointer).
  function OnPointerMove(event) {
    if (event.target !== canvas) return;
    if (!pointerInside) SetPointerInside(true);
    var p = GamePoint(event);
    Queue(Motion, p[0], p[1]);
  }

  function OnPointerButton(event, down) {
    var button = event.button + 1;  // SDL counts the left button as 1, the right as 3
    if (button === 2) button = 3; else if (button === 3) button = 2;
    if (down) {
      if (event.target !== canvas) return;
      canvas.focus();
      canvas.setPointerCapture(event.pointerId);
      StartMusicOnGesture();
    } else if (!heldButtons[button]) {
      return;
    }
    event.preventDefault();
    heldButtons[button] = down;
    var p = GamePoint(event);
    Queue(Motion, p[0], p[1]);
    Queue(down ? ButtonDown : ButtonUp, button, p[0], p[1]);
  }

  function SetPointerInside(inside) {
    pointerInside = inside;
    Queue(Focus, inside ? 1 : 0, MouseFocus);
  }

  // ---- Hooks for the touch controls (touch.js): in the menus and the pause overlay a finger
  // is the pointer, and a tap a click of the left button at its place.

  // nudge puts the pointer a pixel beside the place (towards the middle), so that a finger
  // landing where the pointer already was still shows the game a moving pointer.
  function TouchAt(clientX, clientY, nudge) {
    if (!pointerInside) SetPointerInside(true);
    var p = GamePoint({ clientX: clientX, clientY: clientY });
    if (nudge) p[0] += p[0] < GameWidth / 2 ? 1 : -1;
    Queue(Motion, p[0], p[1]);
    return p;
  }

  // The touch controls shown: the game draws its pointer, which the sticks aim.
  window.quorb.touchShown = function () {
    if (looping && !pointerInside) SetPointerInside(true);
  };

  window.quorb.touchMove = function (clientX, clientY, nudge) {
    if (looping) TouchAt(clientX, clientY, nudge);
  };

  window.quorb.touchButton = function (down, clientX, clientY) {
    if (!looping || !!heldButtons[1] === down) return;
    var p = TouchAt(clientX, clientY);
    if (down) StartMusicOnGesture();
    heldButtons[1] = down;
    Queue(down ? ButtonDown : ButtonUp, 1, p[0], p[1]);
  };

  // A button let go outside the page never comes back as an event; let it go here.
  function ReleaseButtons() {
    for (var b in heldButtons) {
      if (heldButtons[b]) Queue(ButtonUp, +b);
      heldButtons[b] = false;
    }
  }

  function OnFocusChange(gained) {
    if (!gained) {
      heldKeys = {};  // SDL lets go of every key itself when the focus goes
      ReleaseButtons();
    }
    Queue(Focus, gained ? 1 : 0, InputFocus);
  }

  function OnVisibilityChange() {
    var visible = document.visibilityState === 'visible';
    // A hidden tab gets no frames; the first frame back starts the pacing afresh.
    if (visible) lastFrameStart = null;
    Queue(Focus, visible ? 1 : 0, Active);
  }

  function ListenForInput() {
    window.addEventListener('keydown', function (e) { OnKey(e, true); });
    window.addEventListener('keyup', function (e) { OnKey(e, false); });
    window.addEventListener('pointermove', OnPointerMove);
    canvas.addEventListener('pointerdown', function (e) { OnPointerButton(e, true); });
    window.addEventListener('pointerup', function (e) { OnPointerButton(e, false); });
    canvas.addEventListener('pointerenter', function () { SetPointerInside(true); });
    // A finger leaves the picture whenever it is lifted; the touch controls keep the pointer in.
    canvas.addEventListener('pointerleave', function (e) { if (e.pointerType !== 'touch') SetPointerInside(false); });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    window.addEventListener('blur', function () { OnFocusChange(false); });
    window.addEventListener('focus', function () { OnFocusChange(true); });
    document.addEventListener('visibilitychange', OnVisibilityChange);
    // Until the pointer is seen over the game, the game draws no pointer.
    Queue(Focus, 0, MouseFocus);
    if (!document.hasFocus()) Queue(Focus, 0, InputFocus);
  }

  // ---- Screen: the canvas keeps 4:3 at the largest size its stage holds (the window, less
  // what layout.js keeps for the page's controls).

  var stage = document.getElementById('stage');

  function FitCanvas() {
    var scale = Math.min(stage.clientWidth / GameWidth, stage.clientHeight / GameHeight);
    canvas.style.width = Math.floor(GameWidth * scale) + 'px';
    canvas.style.height = Math.floor(GameHeight * scale) + 'px';
  }

  // The picture goes from the game's memory to the canvas without a copy; the view is made
  // again only when the game's memory has grown (which moves it).
  function Present(pixels, w, h, startMs) {
    if (!image || image.data.buffer !== pixels.buffer || image.data.byteOffset !== pixels.byteOffset) {
      image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), w, h);
    }
    context.putImageData(image, 0, 0);
    var now = performance.now();
    Record(presentTimes, now - startMs);
    if (window.quorb.firstFrameMs === null) {
      window.quorb.firstFrameMs = now;
      message.hidden = true;
    }
  }

  function ToggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(function () {
        // Where the browser allows it, Escape then reaches the game (holding it still leaves).
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(function () {});
      }, function () {});
    }
    canvas.focus();
  }

  function OnFullscreenChange() {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
  }

  // ---- Music: an audio element plays the game's track once the player has clicked or pressed a key.

  var music = null, musicWanted = false;

  function StartMusicOnGesture() {
    if (music && musicWanted && music.paused) music.play().catch(function () {});
  }

  // The game owns the choice (M, the settings); the button shows it and asks the game to change it.
  // It is the sound's switch: music and sound effects alike.
  var musicMutedShown = null;

  function ShowMusicState() {
    var muted = !!Module._QuorbMusicMuted();
    if (muted === musicMutedShown) return;
    musicMutedShown = muted;
    musicButton.classList.toggle('muted', muted);
    musicButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
    musicButton.title = muted ? 'Sound off: click or M turns it on' : 'Sound on: click or M turns it off';
  }

  function ToggleMusic() {
    if (!looping) return;
    Module._QuorbToggleMusic();
    ShowMusicState();
    StartMusicOnGesture();
    canvas.focus();
  }

  // ---- The game's folder: IndexedDB keeps it; the media are linked in, never stored.

  function FileSystem() { return Module.FS; }

  function SkipMediaWhenSyncing(idbfs) {
    var getLocalSet = idbfs.getLocalSet;
    idbfs.getLocalSet = function (mount, callback) {
      getLocalSet(mount, function (error, local) {
        if (!error) {
          for (var path in local.entries) {
            if (path === MediaLink || path.indexOf(MediaLink + '/') === 0) delete local.entries[path];
          }
        }
        callback(error, local);
      });
    };
  }

  var syncing = false, syncAgain = false;

  // Without storage (a private window) the folder simply lives in memory for this visit.
  function SyncFolder() {
    if (!StorageAvailable()) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FileSystem().syncfs(false, function () {
      syncing = false;
      if (syncAgain) {
        syncAgain = false;
        SyncFolder();
      }
    });
  }

  function StorageAvailable() {
    try {
      return !!window.indexedDB;
    } catch (e) {
      return false;  // some browsers refuse even to show it
    }
  }

  function MountFolder() {
    var FS = FileSystem();
    FS.mkdir(SaveFolder);
    if (!StorageAvailable()) return;
    try {
      SkipMediaWhenSyncing(FS.filesystems.IDBFS);
      FS.mount(FS.filesystems.IDBFS, {}, SaveFolder);
    } catch (e) {
      return;
    }
    Module.addRunDependency('save-folder');
    FS.syncfs(true, function () { Module.removeRunDependency('save-folder'); });
  }

  var folderState = '', offered = {};
  // Each map's records live in a folder of their own under maps/ (maps/IDENTITY/besttime.dat).
  var FolderDepth = 3;

  // What the folder holds, by name, time and size down to its maps' folders, so that any write
  // shows as a change.
  function FolderState(folder, depth) {
    var FS = FileSystem(), state = [];
    folder = folder || SaveFolder;
    depth = depth || 1;
    FS.readdir(folder).forEach(function (name) {
      if (name === '.' || name === '..' || name === 'Media') return;
      try {
        var path = folder + '/' + name, stat = FS.stat(path);
        state.push(path + ':' + stat.mtime.getTime() + ':' + stat.size);
        if (FS.isDir(stat.mode) && depth < FolderDepth) state.push(FolderState(path, depth + 1));
      } catch (e) {}
    });
    return state.join('/');
  }

  // Offers bytes as a file download; a blocked download changes nothing.
  function OfferDownload(bytes, name, type) {
    try {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    } catch (e) {}
  }
  window.quorb.offerDownload = OfferDownload;

  function OfferScreenshots() {
    FileSystem().readdir(SaveFolder).forEach(function (name) {
      if (!/^screenshot\d+\.bmp$/.test(name) || offered[name]) return;
      offered[name] = true;
      // A blocked download leaves the screenshot in the folder and the game running.
      OfferDownload(FileSystem().readFile(SaveFolder + '/' + name), name, 'image/bmp');
    });
  }

  // Called after every frame: a frame that wrote the best time or a screenshot is synced at once.
  function CheckFolder() {
    var state = FolderState();
    if (state === folderState) return;
    folderState = state;
    OfferScreenshots();
    SyncFolder();
  }

  // ---- The frame loop: at most one game frame per animation frame, none sooner than 16 ms
  // after the one before.

  // The game's pacing, as its replays are checked against it: the clock readings of k frames in
  // a row span at least 16 (k - 1) ms. Animation frames come about every 16.7 ms but run late
  // by varying amounts on a busy machine, and the game reads its clock somewhere inside each
  // frame; so a frame starts only where even the latest reading of every earlier frame (its
  // end) leaves room, else it waits for the next animation frame. paceBound is the highest
  // end of frame i less 16 i.
  var paceBound = null;

  function PacedStart(afresh, start) {
    if (afresh) paceBound = null;
    return paceBound === null || start - MinFrameMs * framesRun >= paceBound - MinFrameMs;
  }

  function PacedEnd(end) {
    var bound = end - MinFrameMs * framesRun;
    if (paceBound === null || bound > paceBound) paceBound = bound;
  }

  function Tick(now) {
    if (!looping) return;
    requestAnimationFrame(Tick);
    if (lastFrameStart !== null && now - lastFrameStart < MinFrameMs) return;
    var start = performance.now();
    if (!PacedStart(lastFrameStart === null, start)) return;
    lastFrameStart = now;
    var more = Module._QuorbFrame();
    var end = performance.now();
    PacedEnd(end);
    Record(frameTimes, end - start);
    framesRun++;
    ShowMusicState();
    CheckFolder();
    if (!more) Stop();
  }

  function Stop() {
    looping = false;
    musicWanted = false;
    if (music) music.pause();
    canvas.classList.add('ended');
    ShowMessage('Thanks for playing Quorb.', 'Play again');
  }

  function Start() {
    var FS = FileSystem();
    try {
      FS.symlink(MediaFolder, MediaLink);
    } catch (e) {}
    FS.chdir(SaveFolder);
    FileSystem().readdir(SaveFolder).forEach(function (name) { offered[name] = true; });
    folderState = FolderState();
    if (!Module._QuorbStart()) {
      ShowFailure('Quorb could not start in this browser.');
      return;
    }
    canvas.focus();
    looping = true;
    ShowMusicState();
    requestAnimationFrame(Tick);
    KeepOffline();
  }

  // ---- Offline: a service worker keeps this build's files once the game has all of them.
  // Only where the browser offers one (secure pages; not plain http elsewhere, nor some private
  // windows); anywhere else the page plays as it always has.

  function KeepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    // The browser looks for a new build on its own only now and then; asking at every start
    // brings a new build in by the next visit rather than some visit after.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(function (registration) {
      return registration.update();
    }).catch(function () {});
  }

  // ---- Loading.

  function Load() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      ShowFailure('Quorb needs WebAssembly, which this browser does not offer or has switched off.');
      return;
    }
    context = canvas.getContext && canvas.getContext('2d', { alpha: false });
    if (!context) {
      ShowFailure('Quorb needs a canvas to draw on, which this browser does not offer.');
      return;
    }
    FitCanvas();
    window.addEventListener('resize', FitCanvas);
    fullscreenButton.addEventListener('click', ToggleFullscreen);
    musicButton.addEventListener('click', ToggleMusic);
    document.addEventListener('fullscreenchange', OnFullscreenChange);
    // A file that fails to arrive (the game's data, say) stops the loading for good.
    window.addEventListener('error', function () {
      if (!looping && window.quorb.firstFrameMs === null) ShowMessage('The game\u2019s files could not be loaded.', 'Try again');
    });

    window.Module = {
      canvas: canvas,
      webEvents: [],
      present: Present,
      musicLoad: function (bytes) {
        if (typeof Audio === 'undefined') return 0;
        music = new Audio(URL.createObjectURL(new Blob([bytes], { type: 'audio/ogg' })));
        return 1;
      },
      musicPlay: function (track, loop) {
        music.loop = loop;
        musicWanted = true;
        music.play().catch(function () {});  // before a gesture the browser refuses; it plays at the first
      },
      musicVolume: function (volume) {
        if (!music) return;
        music.volume = volume;
        music.muted = volume === 0;  // iPhones ignore the volume: only muting silences them
      },
      // On from where it was paused, as soon as the browser lets it.
      musicResume: function () {
        musicWanted = true;
        StartMusicOnGesture();
      },
      musicHalt: function () {
        musicWanted = false;
        if (music) music.pause();
      },
      preRun: [MountFolder],
      onRuntimeInitialized: Start,
      setStatus: function (text) {
        var m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text);
        if (m) ShowMessage('Loading\u2026 ' + Math.floor(100 * m[1] / m[3]) + '%', null);
      },
      onAbort: function () { Stop(); ShowMessage('Quorb stopped with an error.', 'Play again'); },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
    };
    // The sound effects' imports (sounds.js).
    for (var hook in window.quorbSounds.hooks) window.Module[hook] = window.quorbSounds.hooks[hook];
    ListenForInput();
    var script = document.createElement('script');
    script.src = 'quorb.js';
    script.onerror = function () { ShowMessage('The game\u2019s files could not be loaded.', 'Try again'); };
    document.body.appendChild(script);
  }

  Load();
})();
