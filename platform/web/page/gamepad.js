// The page's gamepads: every animation frame the browser's pads with the "standard" mapping are
// read and handed to the game's pad slots 0 to 3 (the game turns them into its keys, button
// and pointer); a small note says when a pad comes or goes.
'use strict';

(function () {
  var PadSlots = 4;           // the browser's pads; the touch sticks have slot 4
  var NoteMs = 3000;          // how long a note stays
  // SDL's event type and application state for "the pointer is over the game" (page.js).
  var FocusEvent = 6, MouseFocus = 1;

  var connected = [];         // by slot: the pad's id while it is handed in
  var refused = {};           // ids already reported as unusable
  var pointerOver = false;    // the game draws its pointer only while it thinks so
  var note = null, noteTimer = null;

  function ShowNote(text) {
    if (!note) {
      note = document.createElement('div');
      note.id = 'pad-note';
      note.setAttribute('role', 'status');
      var s = note.style;
      s.position = 'fixed';
      s.left = '50%';
      s.bottom = '1em';
      s.transform = 'translateX(-50%)';
      s.padding = '0.3em 0.9em';
      s.borderRadius = '4px';
      s.background = 'rgba(0, 0, 0, 0.75)';
      s.color = '#eee';
      s.font = '14px sans-serif';
      s.pointerEvents = 'none';
      document.body.appendChild(note);
    }
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.hidden = true; }, NoteMs);
  }

  function ShortName(id) {
    // Browsers add the vendor and product numbers in brackets; the name is enough.
    var name = String(id || 'Gamepad').replace(/\s*\(.*\)\s*$/, '');
    return name.length > 48 ? name.slice(0, 47) + '\u2026' : name;
  }

  function Running() {
    return window.Module && Module._QuorbPad && window.quorb && window.quorb.running && window.quorb.running();
  }

  function Axis(pad, i) {
    var v = pad.axes && pad.axes.length > i ? pad.axes[i] : 0;
    return typeof v === 'number' ? v : 0;
  }

  function ButtonValue(pad, i) {
    var b = pad.buttons && pad.buttons[i];
    if (!b) return 0;
    return typeof b === 'object' ? (typeof b.value === 'number' ? b.value : b.pressed ? 1 : 0) : +b;
  }

  function ButtonBits(pad) {
    var bits = 0;
    for (var i = 0; i < 16 && pad.buttons && i < pad.buttons.length; i++) {
      var b = pad.buttons[i];
      if (b && (typeof b === 'object' ? b.pressed : b > 0.5)) bits |= 1 << i;
    }
    return bits >>> 0;
  }

  function Refuse(pad, why) {
    if (refused[pad.id]) return;
    refused[pad.id] = true;
    console.warn('Quorb: gamepad "' + pad.id + '" ' + why);
    ShowNote(ShortName(pad.id) + ' cannot be used here');
  }

  function Usable(pad) {
    if (!pad || pad.connected === false) return false;
    if (pad.mapping !== 'standard') {
      Refuse(pad, 'has no standard mapping; ignored');
      return false;
    }
    if (!pad.axes || pad.axes.length < 4 || !pad.buttons || pad.buttons.length < 16) {
      if (!refused[pad.id]) {
        refused[pad.id] = true;  // said once; what it has is still used
        console.warn('Quorb: gamepad "' + pad.id + '" has ' + (pad.axes ? pad.axes.length : 0) + ' axes and ' +
                     (pad.buttons ? pad.buttons.length : 0) + ' buttons; the missing ones stay at rest');
      }
    }
    return true;
  }

  function Neutral(lx, ly, rx, ry, rt, bits) {
    return Math.abs(lx) < 0.25 && Math.abs(ly) < 0.25 && Math.abs(rx) < 0.25 && Math.abs(ry) < 0.25 &&
           rt < 0.25 && bits === 0;
  }

  // The game draws its pointer only while the pointer is over the picture; a pad in use counts.
  function ClaimPointer() {
    if (pointerOver || !Module.webEvents) return;
    pointerOver = true;
    Module.webEvents.push([FocusEvent, 1, MouseFocus, 0]);
  }

  function Poll() {
    requestAnimationFrame(Poll);
    if (!Running()) return;
    var pads = [];
    try {
      pads = navigator.getGamepads ? navigator.getGamepads() || [] : [];
    } catch (e) {
      pads = [];  // refused outside a secure page
    }
    var seen = [];
    for (var i = 0; i < pads.length; i++) {
      var pad = pads[i];
      if (!pad || !Usable(pad)) continue;
      var slot = typeof pad.index === 'number' ? pad.index : i;
      if (slot < 0 || slot >= PadSlots || seen[slot]) continue;
      seen[slot] = true;
      if (connected[slot] !== pad.id) {
        connected[slot] = pad.id;
        ShowNote('Gamepad connected: ' + ShortName(pad.id));
      }
      var lx = Axis(pad, 0), ly = Axis(pad, 1), rx = Axis(pad, 2), ry = Axis(pad, 3);
      var lt = ButtonValue(pad, 6), rt = ButtonValue(pad, 7), bits = ButtonBits(pad);
      Module._QuorbPad(slot, 1, lx, ly, rx, ry, lt, rt, bits);
      if (!Neutral(lx, ly, rx, ry, rt, bits)) ClaimPointer();
    }
    for (var s = 0; s < PadSlots; s++) {
      if (connected[s] && !seen[s]) {
        ShowNote('Gamepad disconnected: ' + ShortName(connected[s]));
        connected[s] = undefined;
        Module._QuorbPad(s, 0, 0, 0, 0, 0, 0, 0, 0);
      }
    }
  }

  var canvas = document.getElementById('screen');
  if (canvas) {
    canvas.addEventListener('pointerenter', function () { pointerOver = true; });
    canvas.addEventListener('pointerleave', function () { pointerOver = false; });
  }
  requestAnimationFrame(Poll);
})();
