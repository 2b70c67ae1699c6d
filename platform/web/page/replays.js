// The page's "Replays" control, outside the picture: the last run and the best run (which the
// game keeps in its folder, stored like the best time) as downloads, a replay file, chosen or
// dropped on the page, watched in the game's own window, and after a won or lost game its
// figures against the best run's.
'use strict';

(function () {
  var SaveFolder = '/save', WatchPath = '/tmp/watch.qreplay', WhyPath = '/tmp/watch.txt';
  var watching = false, gameFrame = null;

  function Element(tag, text, style) {
    var e = document.createElement(tag);
    if (text) e.textContent = text;
    if (style) e.style.cssText = style;
    return e;
  }

  var ButtonStyle = 'font: inherit; color: #eee; background: #333; border: 1px solid #777; border-radius: 4px;' +
                    'padding: 0.3em 0.9em; margin: 0.3em 0.3em 0 0; cursor: pointer;';
  var panel = Element('details');
  panel.id = 'replays';
  var summary = Element('summary', 'Replays', 'cursor: pointer;');
  var lastButton = Element('button', 'Download last run', ButtonStyle);
  var bestButton = Element('button', 'Download best run', ButtonStyle);
  var chooseButton = Element('button', 'Watch a replay file\u2026', ButtonStyle);
  var chooser = Element('input');
  var status = Element('div', 'Drop a .qreplay file on the page to watch it.', 'margin-top: 0.4em;');
  [lastButton, bestButton, chooseButton].forEach(function (b) { b.type = 'button'; });
  lastButton.id = 'replay-last';
  bestButton.id = 'replay-best';
  chooseButton.id = 'replay-choose';
  chooser.type = 'file';
  chooser.accept = '.qreplay';
  chooser.hidden = true;
  chooser.id = 'replay-file';
  status.id = 'replay-status';
  status.setAttribute('role', 'status');
  [summary, lastButton, bestButton, chooseButton, chooser, status].forEach(function (e) { panel.appendChild(e); });
  // With the page's other panels, placed by layout.js clear of the picture.
  document.getElementById('panels').appendChild(panel);

  function Say(text) { status.textContent = text; }

  // ---- The line beside the picture about the run watched or raced: the latest of them shown
  // (a replay watched during a race says so until it ends, then the race's line is back).
  var runLine = document.getElementById('run-line'), lines = [];

  function ShowLine() {
    var top = lines[lines.length - 1];
    runLine.textContent = '';
    runLine.hidden = !top;
    if (!top) return;
    runLine.appendChild(document.createTextNode(top.text));
    top.actions.forEach(function (action) {
      var b = Element('button', action.label);
      b.type = 'button';
      if (action.id) b.id = action.id;
      b.addEventListener('click', function () {
        action.run();
        document.getElementById('screen').focus();
      });
      runLine.appendChild(b);
    });
  }

  // Shows text under key (in place of that key's earlier line), with buttons {label, id, run}.
  function SetLine(key, text, actions) {
    lines = lines.filter(function (l) { return l.key !== key; });
    lines.push({ key: key, text: text, actions: actions || [] });
    ShowLine();
  }

  function ClearLine(key) {
    lines = lines.filter(function (l) { return l.key !== key; });
    ShowLine();
  }
  function FileSystem() { return window.Module && window.Module.FS; }
  function GameRunning() { return FileSystem() && typeof window.Module._QuorbWatchStart === 'function'; }

  // The played map's own runs: a map other than the shipped one keeps them in its folder.
  function PlayerFile(name) {
    var folder = window.quorbMaps && GameRunning() ? window.quorbMaps.folder() : '';
    return SaveFolder + '/' + folder + name;
  }

  function Download(name) {
    var bytes;
    try {
      bytes = FileSystem().readFile(PlayerFile(name));
    } catch (e) {
      Say('No ' + name + ' on this map yet: it is written when a game ends.');
      return;
    }
    window.quorb.offerDownload(bytes, name);
    Say(name + ': ' + bytes.length + ' bytes.');
  }

  // While a replay is watched its frames run in place of the game's; Escape gives the game back.
  function WatchFrame() {
    if (window.Module._QuorbWatchFrame()) return 1;
    window.Module._QuorbFrame = gameFrame;
    watching = false;
    ClearLine('watch');
    Say('The replay has ended; the game is back on its main menu.');
    return 1;
  }

  // title says whose run it is where that is known (a board's run), else the file's name.
  function Watch(bytes, name, title) {
    if (!GameRunning()) {
      Say('The game has not started yet.');
      return;
    }
    var FS = FileSystem();
    try { FS.mkdir('/tmp'); } catch (e) {}
    FS.writeFile(WatchPath, bytes);
    if (!window.Module._QuorbWatchStart()) {
      var why = '';
      try { why = FS.readFile(WhyPath, { encoding: 'utf8' }); } catch (e) {}
      Say(name + ': ' + why);
      return;
    }
    if (!watching) {
      gameFrame = window.Module._QuorbFrame;
      window.Module._QuorbFrame = WatchFrame;
      watching = true;
    }
    var how = 'Space pauses, 1 2 4 8 set the speed, Right steps, Escape ends.';
    Say('Watching ' + name + ': ' + how);
    SetLine('watch', 'Watching ' + (title || name) + ': ' + how);
    document.getElementById('screen').focus();
  }

  function WatchFile(file) {
    if (!file) return;
    var reader = new FileReader();
    reader.onload = function () { Watch(new Uint8Array(reader.result), file.name); };
    reader.onerror = function () { Say(file.name + ': the file could not be read.'); };
    reader.readAsArrayBuffer(file);
  }

  // ---- The last game's figures against the best run's, in the panel, after a won or lost game

  var figures = Element('section', '', 'margin-top: 0.6em;');
  figures.id = 'last-game';
  figures.hidden = true;
  panel.appendChild(figures);
  var figuredGames = 0;

  function TimeText(ms) {
    var s = Math.floor(ms / 1000) % 60, m = Math.floor(ms / 60000);
    return m + ':' + (s < 10 ? '0' : '') + s + '.' + ('00' + (ms % 1000)).slice(-3);
  }

  // A difference as the race's splits show it: green ahead, red behind.
  function DifferenceCell(row, difference, lowerIsBetter, text) {
    var cell = Element('td', text, 'text-align: right; padding-left: 0.8em;');
    if (difference !== null && difference !== 0) {
      var better = lowerIsBetter ? difference < 0 : difference > 0;
      cell.style.color = better ? '#3fb950' : '#f85149';
      cell.className = better ? 'ahead' : 'behind';
    }
    row.appendChild(cell);
  }

  function FigureRow(table, name, mine, theirs, lowerIsBetter, show, showDifference) {
    var row = Element('tr');
    row.appendChild(Element('td', name));
    row.appendChild(Element('td', show(mine), 'text-align: right; padding-left: 0.8em;'));
    var difference = theirs === null ? null : mine - theirs;
    var text = difference === null ? '' : (difference > 0 ? '+' : difference < 0 ? '\u2212' : '\u00b1') +
                                          showDifference(Math.abs(difference));
    DifferenceCell(row, difference, lowerIsBetter, text);
    table.appendChild(row);
  }

  function Seconds(ms) { return (ms / 1000).toFixed(2); }
  function Whole(n) { return String(n); }
  function Tenth(n) { return n.toFixed(1); }

  function ShowFigures(game, best) {
    figures.textContent = '';
    figures.hidden = false;
    var won = game.outcome === 'won';
    figures.appendChild(Element('strong', 'Last game: ' + game.outcome + ' in ' + TimeText(game.time_ms)));
    figures.appendChild(Element('div', best ? 'Against your best run (' + TimeText(best.time_ms) + '):' : 'Your first figures: win a game to have a best run to beat.'));
    var table = Element('table', '', 'border-collapse: collapse; margin-top: 0.3em;');
    var t = game.totals, b = best ? best.totals : null;
    FigureRow(table, 'Time', game.time_ms, best && won ? best.time_ms : null, true, TimeText, Seconds);
    FigureRow(table, 'Kills', t.kills, b ? b.kills : null, false, Whole, Whole);
    FigureRow(table, 'Accuracy %', t.accuracy, b ? b.accuracy : null, false, Tenth, Tenth);
    FigureRow(table, 'Shots', t.shots, b ? b.shots : null, true, Whole, Whole);
    FigureRow(table, 'Damage taken', t.damage, b ? b.damage : null, true, Tenth, Tenth);
    game.splits_ms.forEach(function (split, k) {
      FigureRow(table, 'Split ' + (k + 1) * 100, split, best && k < best.splits_ms.length ? best.splits_ms[k] : null,
                true, TimeText, Seconds);
    });
    figures.appendChild(table);
  }

  // Looks after each frame's worth of time whether a game has ended since.
  function WatchForFigures() {
    var M = window.Module;
    // Asked only once the game runs: before, its functions are not there to call.
    if (!window.quorb || !window.quorb.running() || typeof M._QuorbGamesFigured !== 'function') return;
    if (M._QuorbGamesFigured() !== figuredGames) {
      figuredGames = M._QuorbGamesFigured();
      var game = JSON.parse(M.UTF8ToString(M._QuorbLastFigures()));
      var bestText = M.UTF8ToString(M._QuorbBestFigures());
      ShowFigures(game, bestText ? JSON.parse(bestText) : null);
    }
  }
  setInterval(WatchForFigures, 250);

  lastButton.addEventListener('click', function () { Download('lastrun.qreplay'); });
  bestButton.addEventListener('click', function () { Download('bestrun.qreplay'); });
  chooseButton.addEventListener('click', function () { chooser.click(); });
  chooser.addEventListener('change', function () {
    WatchFile(chooser.files[0]);
    chooser.value = '';
  });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  // A dropped replay is watched; any other file is taken for a map (maps.js), judged there.
  function Dropped(file) {
    if (/\.qreplay$/i.test(file.name) || !window.quorbMaps) return WatchFile(file);
    var reader = new FileReader();
    reader.onload = function () {
      var start = new Uint8Array(reader.result);
      if (String.fromCharCode.apply(null, start) === 'QRPL') WatchFile(file);
      else window.quorbMaps.openFile(file);
    };
    reader.onerror = function () { Say(file.name + ': the file could not be read.'); };
    reader.readAsArrayBuffer(file.slice(0, 4));
  }

  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) Dropped(e.dataTransfer.files[0]);
  });

  // For the browser tests: watch bytes as if a file had been dropped.
  window.quorbReplays = {
    watch: function (bytes, name, title) { Watch(bytes, name || 'replay.qreplay', title); },
    // For board.js: the played map's file of that name (lastrun.qreplay, bestrun.qreplay).
    playerFile: PlayerFile,
    // For board.js: the line beside the picture, by key ('watch', 'race').
    setLine: SetLine,
    clearLine: ClearLine,
    watching: function () { return watching; },
    // The last game's figures as shown: each row's cells.
    figures: function () {
      return Array.prototype.map.call(figures.querySelectorAll('tr'), function (r) {
        return Array.prototype.map.call(r.cells, function (c) { return c.textContent; });
      });
    },
    progress: function () {
      var p = window.Module._QuorbWatchProgress();
      return { frame: p >> 1, ended: (p & 1) === 1 };
    }
  };
})();
