// The page's "Maps" control, beside the picture: a map file chosen there or dropped on the page
// is checked by the game's own checker and played; the page keeps every map it was given in the
// game's folder (the browser's storage), each with its own best time and best run beside it.
// The page always starts on the shipped map.
'use strict';

(function () {
  var SaveFolder = '/save', MapsFolder = '/save/maps', GivenFolder = '/tmp/maps', WhyPath = '/tmp/map.txt';
  // The file a kept map lives in, in its folder of the player's records (maps/IDENTITY/).
  var MapName = 'map.map';
  var givenCount = 0;

  function Element(tag, text, className) {
    var e = document.createElement(tag);
    if (text) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  function Button(text, id, run) {
    var b = Element('button', text);
    b.type = 'button';
    if (id) b.id = id;
    b.addEventListener('click', run);
    return b;
  }

  document.head.appendChild(Element('style', '#maps button { font: inherit; color: #eee; background: #333;' +
    ' border: 1px solid #777; border-radius: 4px; padding: 0.2em 0.7em; margin: 0.3em 0.3em 0 0; cursor: pointer; }' +
    ' #map-list { list-style: none; margin: 0.4em 0 0; padding: 0; }' +
    ' #map-list li { margin: 0 0 0.4em; padding-top: 0.3em; border-top: 1px solid #444; }' +
    ' #map-list .map-name { font-weight: bold; }' +
    ' #map-list li.played .map-name::after { content: " (playing)"; font-weight: normal; color: #9c9; }' +
    ' #map-list .map-about { color: #bbb; }' +
    ' #map-status { margin-top: 0.4em; }'));

  var panel = Element('details');
  panel.id = 'maps';
  var summary = Element('summary', 'Maps');
  summary.style.cursor = 'pointer';
  var chooser = Element('input');
  chooser.type = 'file';
  chooser.accept = '.map,.txt,text/plain';
  chooser.hidden = true;
  chooser.id = 'map-file';
  var list = Element('ul');
  list.id = 'map-list';
  var status = Element('div', 'Drop a map file (.map) on the page to play it.');
  status.id = 'map-status';
  status.setAttribute('role', 'status');
  panel.appendChild(summary);
  panel.appendChild(Button('Open a map file\u2026', 'map-choose', function () { chooser.click(); }));
  [chooser, list, status].forEach(function (e) { panel.appendChild(e); });
  document.getElementById('panels').appendChild(panel);

  function Say(text) { status.textContent = text; }
  function FS() { return window.Module && window.Module.FS; }
  function GameHere() { return FS() && typeof window.Module._QuorbMapPlay === 'function'; }
  function GameRunning() { return GameHere() && window.quorb.running(); }
  // A call into the game with one text argument or none.
  function Call(name, type, text) {
    var given = text === undefined ? [] : [text];
    return window.Module.ccall(name, type, given.map(function () { return 'string'; }), given);
  }
  function Reason() {
    try { return FS().readFile(WhyPath, { encoding: 'utf8' }).trim(); } catch (e) { return 'refused'; }
  }
  function Exists(path) {
    try { return FS().isFile(FS().stat(path).mode); } catch (e) { return false; }
  }

  // A time as the board shows it: m:ss.mmm.
  function RunTime(ms) {
    var seconds = Math.floor(ms / 1000) % 60;
    return Math.floor(ms / 60000) + ':' + (seconds < 10 ? '0' : '') + seconds + '.' + ('00' + ms % 1000).slice(-3);
  }

  // The best time kept in a map's folder ("" for the shipped map's, the game's own folder); 0 for none.
  function BestTime(folder) {
    try {
      var ms = parseInt(FS().readFile(SaveFolder + '/' + folder + 'besttime.dat', { encoding: 'utf8' }), 10);
      return ms > 0 ? ms : 0;
    } catch (e) {
      return 0;
    }
  }

  // The words a map file carries: name, author, description (empty when it names none).
  function Words(text) {
    var w = (text || '').split('\n');
    return { name: w[0] || '', author: w[1] || '', description: w[2] || '' };
  }

  // The maps kept: {id, folder, path, words}, by name.
  function KeptMaps() {
    var kept = [];
    var ids = [];
    try { ids = FS().readdir(MapsFolder); } catch (e) {}
    ids.forEach(function (id) {
      if (!/^[0-9a-f]{16}$/.test(id)) return;
      var path = MapsFolder + '/' + id + '/' + MapName;
      if (!Exists(path)) return;
      kept.push({ id: id, folder: 'maps/' + id + '/', path: path, words: Words(Call('QuorbMapWords', 'string', path)) });
    });
    kept.sort(function (a, b) { return (a.words.name || a.id).localeCompare(b.words.name || b.id); });
    return kept;
  }

  function Title(words, id) { return words.name || 'Map ' + id; }

  // Still known once the game has ended, for the runs it left.
  function PlayedFolder() { return GameHere() ? Call('QuorbMapFolder', 'string') : ''; }

  // What is played now, for the list and the tests: the shipped map or a map's identity and words.
  function Played() {
    var folder = PlayedFolder();
    if (!folder) return { shipped: true, id: '', name: 'the shipped map', bestTimeMs: BestTime('') };
    var words = Words(Call('QuorbPlayedMapWords', 'string'));
    var id = folder.replace(/^maps\/|\/$/g, '');
    return { shipped: false, id: id, name: Title(words, id), author: words.author, bestTimeMs: BestTime(folder) };
  }

  function Entry(title, about, folder, played, actions) {
    var item = Element('li', '', played ? 'played' : '');
    item.appendChild(Element('div', title, 'map-name'));
    if (about) item.appendChild(Element('div', about, 'map-about'));
    var best = BestTime(folder);
    item.appendChild(Element('div', best ? 'Best time ' + RunTime(best) : 'No best time yet', 'map-best'));
    actions.forEach(function (a) { item.appendChild(a); });
    return item;
  }

  // The list: the shipped map first, then every map kept, each with its own records.
  var shownFolder = null;
  function ShowList() {
    if (!FS()) return;
    var played = PlayedFolder();
    shownFolder = played;
    list.textContent = '';
    var shipped = Entry('The shipped map', 'The course the game comes with.', '', played === '', [
      Button('Play', 'map-play-shipped', function () { PlayShipped(); }),
      Button('Best run', '', function () { DownloadRun('', 'bestrun.qreplay'); })]);
    shipped.dataset.map = 'shipped';
    list.appendChild(shipped);
    KeptMaps().forEach(function (m) {
      var about = (m.words.author ? 'by ' + m.words.author : '') +
                  (m.words.description ? (m.words.author ? ': ' : '') + m.words.description : '');
      var item = Entry(Title(m.words, m.id), about, m.folder, played === m.folder, [
        Button('Play', 'map-play-' + m.id, function () { PlayKept(m); }),
        Button('Best run', '', function () { DownloadRun(m.folder, FileName(m.words.name || m.id) + '-bestrun.qreplay'); }),
        Button('File', '', function () { window.quorb.offerDownload(FS().readFile(m.path), FileName(m.words.name || m.id) + '.map'); }),
        Button('Forget', 'map-forget-' + m.id, function () { Forget(m); })]);
      item.dataset.map = m.id;
      list.appendChild(item);
    });
  }

  function FileName(text) { return text.replace(/[^A-Za-z0-9_-]+/g, '-').replace(/^-+|-+$/g, '') || 'map'; }

  function DownloadRun(folder, name) {
    var bytes;
    try {
      bytes = FS().readFile(SaveFolder + '/' + folder + 'bestrun.qreplay');
    } catch (e) {
      return Say('No best run on this map yet: it is written when a game is won.');
    }
    window.quorb.offerDownload(bytes, name);
  }

  function Watching() { return window.quorbReplays && window.quorbReplays.watching(); }

  // Nothing changes the map while a replay is watched; the map changes between games only, so
  // what is asked during a game waits for the main menu (the game lost, won or left).
  var pending = null;
  function BetweenGames(what, run) {
    if (!GameRunning()) return Say('The game has not started yet.');
    if (Watching()) return Say('A replay is being watched: Escape ends it, then the map can change.');
    if (window.Module._QuorbAtMainMenu()) return run();
    pending = run;
    Say(what + ' is played from the main menu: it opens once this game is over.');
  }

  function TakePending() {
    if (!pending || !GameRunning() || Watching() || !window.Module._QuorbAtMainMenu()) return;
    var run = pending;
    pending = null;
    run();
  }

  // A raced run belongs to the map it was run on: a race is left when the map changes.
  function MapChanged(text) {
    if (window.quorbBoard && window.quorbBoard.racing && window.quorbBoard.racing() && window.quorbBoard.leaveRace) {
      window.quorbBoard.leaveRace();
    }
    ShowList();
    Say(text);
    document.getElementById('screen').focus();
  }

  function PlayShipped() {
    BetweenGames('The shipped map', function () {
      if (!window.Module._QuorbMapShipped()) return Say(Reason());
      window.Module._QuorbMapNewGame();
      MapChanged('Playing the shipped map.');
    });
  }

  function PlayKept(m) {
    BetweenGames(Title(m.words, m.id), function () {
      if (!Call('QuorbMapPlay', 'number', m.path)) return Say(Title(m.words, m.id) + ': ' + Reason());
      window.Module._QuorbMapNewGame();
      MapChanged('Playing ' + Title(m.words, m.id) + '.');
    });
  }

  // A map's bytes, given by the player: checked and, once accepted, kept in its own folder and
  // played from there (looked at again before each game, as the desktop's --map file is).
  function Open(bytes, name) {
    BetweenGames(name, function () { OpenNow(bytes, name); });
  }

  function OpenNow(bytes, name) {
    var fs = FS();
    fs.mkdirTree(GivenFolder);
    var given = GivenFolder + '/given-' + (++givenCount) + '.map';
    fs.writeFile(given, bytes);
    var accepted = Call('QuorbMapPlay', 'number', given);
    var why = accepted ? '' : Reason();
    fs.unlink(given);
    if (!accepted) return Say(name + ': ' + why);
    var folder = Call('QuorbMapFolder', 'string');
    var kept = SaveFolder + '/' + folder + MapName;
    fs.mkdirTree(SaveFolder + '/' + folder);
    fs.writeFile(kept, bytes);
    if (!Call('QuorbMapPlay', 'number', kept)) return Say(name + ': ' + Reason());
    window.Module._QuorbMapNewGame();
    MapChanged('Playing ' + Played().name + ' (' + name + ').');
  }

  function OpenFile(file) {
    if (!file) return;
    if (!GameHere()) return Say('The game has not started yet.');
    var most = window.Module._QuorbMapMaxBytes();
    // A file too large for a map is refused before a byte of it is read.
    if (file.size > most) return Say(file.name + ': ' + file.size + " bytes, more than a map's " + most);
    var reader = new FileReader();
    reader.onload = function () { Open(new Uint8Array(reader.result), file.name); };
    reader.onerror = function () { Say(file.name + ': the file could not be read.'); };
    reader.readAsArrayBuffer(file);
  }

  // Forgetting a map takes it off the list; its records stay, should it be opened again.
  function Forget(m) {
    var title = Title(m.words, m.id);
    var forgotten = title + ' forgotten (its records stay, should it be opened again)';
    if (PlayedFolder() !== m.folder) {
      try { FS().unlink(m.path); } catch (e) {}
      ShowList();
      return Say(forgotten + '.');
    }
    BetweenGames('The shipped map', function () {
      if (!window.Module._QuorbMapShipped()) return Say(Reason());
      try { FS().unlink(m.path); } catch (e) {}
      MapChanged(forgotten + '; the shipped map is played.');
    });
  }

  chooser.addEventListener('change', function () {
    OpenFile(chooser.files[0]);
    chooser.value = '';
  });
  panel.addEventListener('toggle', function () { if (panel.open) ShowList(); });
  // A map can come from elsewhere too (a raced run brings its own): the list follows the game.
  setInterval(function () {
    TakePending();
    if (panel.open && GameHere() && PlayedFolder() !== shownFolder) ShowList();
  }, 250);

  window.quorbMaps = {
    // For replays.js: a dropped file that is not a replay is a map.
    openFile: OpenFile,
    // For the browser tests: open bytes as if a file had been dropped.
    open: function (bytes, name) { Open(bytes, name || 'map.map'); },
    played: Played,
    kept: function () { return KeptMaps().map(function (m) { return { id: m.id, name: m.words.name, bestTimeMs: BestTime(m.folder) }; }); },
    // The played map's folder of records under the game's folder: '' for the shipped map.
    folder: PlayedFolder,
  };
})();
