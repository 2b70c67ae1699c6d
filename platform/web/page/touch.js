// The touch controls: two floating sticks and a pause button for phones and tablets. The sticks
// are the game's fifth pad (the pad reading in the game turns them into the movement keys, the
// pointer and the fire button); in the menus and the pause overlay a tap is a click at its place.
// They appear at the first touch and go again when a key, the mouse or a gamepad is used.
'use strict';

(function () {
  var TouchSlot = 4;          // the game's pad slot for the touch sticks
  var StartButton = 1 << 9;   // the standard pad's Start: the pause overlay, as Escape
  var DeadZone = 0.25;        // as the game's pad reading: a thumb nearer the centre rests
  var DeadZoneExit = 0.20;    // and once out, rests again only nearer than this
  var HoldFrames = 2;         // a press the game is to see lasts at least this many of its frames
  var PadActivity = 0.5;      // a gamepad axis pushed this far, or any button, means a pad is used
  // When a game ends under the player's thumbs, a thumb coming down again at once means the
  // stick, not the menu button that has just appeared there (Quit sits in the lower-left corner).
  var TapGuardFrames = 40;

  var layer = document.getElementById('touch');
  var pauseButton = document.getElementById('pause');
  var fullscreenButton = document.getElementById('fullscreen');
  var canvas = document.getElementById('screen');

  function NewStick(id) {
    var element = document.getElementById(id);
    return { element: element, knob: element.firstElementChild, pointer: null, ox: 0, oy: 0, x: 0, y: 0, firing: false };
  }

  var sticks = [NewStick('stick-move'), NewStick('stick-aim')];
  var shown = false, sticksWanted = false;
  var tap = null;             // the finger clicking in a menu: {pointer, x, y, moveFrame, downFrame, up}
  var startUntilFrame = -1;   // the pause button holds Start down until the game reaches this frame
  var padSent = '';
  var sticksGoneFrame = -Infinity;

  function Game() { return window.quorb; }

  function GameRunning() {
    return !!(window.Module && Module._QuorbPad && Game() && Game().running());
  }

  function FrameCount() { return Game().frameCount(); }

  // A thumb's size on any screen, and never more than a sixth of the shorter side.
  function Radius() {
    return Math.round(Math.max(40, Math.min(76, Math.min(innerWidth, innerHeight) * 0.16)));
  }

  // Where a stick rests until its thumb lands: in the margin beside the picture where there is
  // room (a landscape phone), below it in portrait, else over the picture's lower corner.
  function RestPlace(index) {
    var r = Radius(), gap = 16, box = canvas.getBoundingClientRect();
    var left = index === 0, margin = left ? box.left : innerWidth - box.right, below = innerHeight - box.bottom;
    if (margin >= 2 * r + gap) return [left ? margin / 2 : innerWidth - margin / 2, Math.max(r + gap, innerHeight * 0.62)];
    if (below >= 2 * r + gap) return [innerWidth * (left ? 0.25 : 0.75), box.bottom + below / 2];
    return [left ? box.left + r + gap : box.right - r - gap, box.bottom - r - gap];
  }

  function Draw(stick, index) {
    var r = Radius(), held = stick.pointer !== null;
    if (!held) {
      var rest = RestPlace(index);
      stick.ox = stick.x = rest[0];
      stick.oy = stick.y = rest[1];
    }
    var a = Axes(stick);
    stick.element.style.width = stick.element.style.height = 2 * r + 'px';
    stick.element.style.transform = 'translate(' + (stick.ox - r) + 'px,' + (stick.oy - r) + 'px)';
    stick.knob.style.transform = 'translate(' + a[0] * r + 'px,' + a[1] * r + 'px)';
    stick.element.classList.toggle('held', held);
  }

  function Layout() {
    sticks.forEach(Draw);
  }

  // The stick's push, -1..1 on each axis, at most 1 long; y grows downwards as on the screen.
  function Axes(stick) {
    var r = Radius(), x = (stick.x - stick.ox) / r, y = (stick.y - stick.oy) / r, length = Math.hypot(x, y);
    return length > 1 ? [x / length, y / length] : [x, y];
  }

  // Hands the sticks and the pause button to the game as the touch slot's pad, when they change.
  function SendPad() {
    if (!GameRunning()) return;
    var move = Axes(sticks[0]), aim = Axes(sticks[1]);
    var aimLength = Math.hypot(aim[0], aim[1]);
    sticks[1].firing = sticks[1].pointer !== null && aimLength >= (sticks[1].firing ? DeadZoneExit : DeadZone);
    var buttons = startUntilFrame >= 0 ? StartButton : 0;
    var state = [shown, move, aim, sticks[1].firing, buttons].join();
    if (state === padSent) return;
    padSent = state;
    Module._QuorbPad(TouchSlot, shown ? 1 : 0, move[0], move[1], aim[0], aim[1], 0, sticks[1].firing ? 1 : 0, buttons);
  }

  function ReleaseStick(stick, index) {
    stick.pointer = null;
    stick.firing = false;
    Draw(stick, index);
  }

  // A tap is the pointer arriving at its place, the button pressed there a frame later (so the
  // game sees the pointer over what it presses), and its release once the game has seen the
  // press for a frame or more.
  function AdvanceTap() {
    if (!tap) return;
    if (!GameRunning()) {
      tap = null;
      return;
    }
    if (tap.downFrame < 0) {
      if (FrameCount() <= tap.moveFrame) return;
      Game().touchButton(true, tap.x, tap.y);
      tap.downFrame = FrameCount();
    }
    if (!tap.up || FrameCount() < tap.downFrame + HoldFrames) return;
    Game().touchButton(false, tap.x, tap.y);
    tap = null;
  }

  function ReleaseAll() {
    sticks.forEach(ReleaseStick);
    if (tap) tap.up = true;
    AdvanceTap();
    SendPad();
  }

  function Show() {
    if (shown) return;
    shown = true;
    layer.hidden = false;
    document.body.classList.add('touch');
    // Phones that refuse fullscreen fill the screen anyway; the button is only offered where it works.
    if (!document.fullscreenEnabled) fullscreenButton.hidden = true;
    if (Game() && Game().touchShown) Game().touchShown();
    Layout();
    SendPad();
  }

  function Hide() {
    if (!shown) return;
    ReleaseAll();
    shown = false;
    layer.hidden = true;
    document.body.classList.remove('touch');
    SendPad();
  }

  // The page's own controls (pause, fullscreen, play again, the replays panel) take their
  // touches themselves.
  function OnPageButton(event) {
    return event.target && event.target.closest && event.target.closest('button, details, a, input, label');
  }

  function Claim(event) {
    event.preventDefault();
    event.stopPropagation();
  }

  function OnPointerDown(event) {
    if (event.pointerType !== 'touch') {
      if (event.pointerType === 'mouse') Hide();
      return;
    }
    Show();
    if (OnPageButton(event)) return;
    Claim(event);
    if (!GameRunning()) return;
    if (sticksWanted) {
      var index = event.clientX < innerWidth / 2 ? 0 : 1, stick = sticks[index];
      if (stick.pointer !== null) return;  // that side's thumb is down already
      stick.pointer = event.pointerId;
      stick.ox = stick.x = event.clientX;
      stick.oy = stick.y = event.clientY;
      Draw(stick, index);
      SendPad();
    } else if (!tap && FrameCount() >= sticksGoneFrame + TapGuardFrames) {
      tap = { pointer: event.pointerId, x: event.clientX, y: event.clientY, moveFrame: FrameCount(), downFrame: -1, up: false };
      Game().touchMove(tap.x, tap.y, true);
    }
  }

  function OnPointerMove(event) {
    if (event.pointerType !== 'touch') {
      if (event.pointerType === 'mouse' && (event.movementX || event.movementY)) Hide();
      return;
    }
    if (OnPageButton(event)) return;
    Claim(event);
    sticks.forEach(function (stick, index) {
      if (stick.pointer !== event.pointerId) return;
      stick.x = event.clientX;
      stick.y = event.clientY;
      Draw(stick, index);
    });
    if (tap && tap.pointer === event.pointerId && !tap.up && tap.downFrame >= 0) {
      tap.x = event.clientX;
      tap.y = event.clientY;
      Game().touchMove(tap.x, tap.y, false);
    }
    SendPad();
  }

  // A finger lifted, or taken away by the browser (a system gesture, a notification): what it
  // held is let go.
  function OnPointerEnd(event) {
    if (event.pointerType !== 'touch') return;
    if (OnPageButton(event) && event.type === 'pointerup') return;
    Claim(event);
    sticks.forEach(function (stick, index) {
      if (stick.pointer === event.pointerId) ReleaseStick(stick, index);
    });
    if (tap && tap.pointer === event.pointerId) {
      tap.up = true;
      AdvanceTap();
    }
    SendPad();
  }

  function OnPause() {
    if (!GameRunning()) return;
    startUntilFrame = FrameCount() + HoldFrames;
    SendPad();
  }

  function PadInUse() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; i++) {
      var pad = pads[i];
      if (!pad) continue;
      if (pad.buttons.some(function (b) { return b.pressed; })) return true;
      if (pad.axes.some(function (a) { return Math.abs(a) >= PadActivity; })) return true;
    }
    return false;
  }

  // Once an animation frame: sticks in a game, taps in the menus; presses held long enough.
  function OnFrame() {
    requestAnimationFrame(OnFrame);
    if (!shown) return;
    var wanted = GameRunning() && Module._QuorbSticksWanted() === 1;
    if (wanted !== sticksWanted) {
      sticksWanted = wanted;
      if (!wanted) sticksGoneFrame = FrameCount();
      sticks.forEach(ReleaseStick);
      layer.classList.toggle('playing', wanted);
    }
    AdvanceTap();
    if (startUntilFrame >= 0 && (!GameRunning() || FrameCount() >= startUntilFrame)) startUntilFrame = -1;
    SendPad();
    try {
      if (PadInUse()) Hide();
    } catch (e) {
      // a browser that refuses the pads here has none to use
    }
  }

  // No scrolling, zooming, pull-to-refresh or long-press menu while playing.
  function Refuse(event) {
    if (!OnPageButton(event)) event.preventDefault();
  }

  window.addEventListener('pointerdown', OnPointerDown, true);
  window.addEventListener('pointermove', OnPointerMove, true);
  window.addEventListener('pointerup', OnPointerEnd, true);
  window.addEventListener('pointercancel', OnPointerEnd, true);
  window.addEventListener('keydown', Hide, true);
  window.addEventListener('blur', ReleaseAll);
  document.addEventListener('visibilitychange', function () { if (document.hidden) ReleaseAll(); });
  document.addEventListener('touchstart', Refuse, { passive: false });
  document.addEventListener('touchmove', Refuse, { passive: false });
  document.addEventListener('gesturestart', Refuse, { passive: false });
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('resize', Layout);
  // The picture moved to make room for the page's controls: the sticks rest beside it again.
  window.addEventListener('quorb-layout', Layout);
  pauseButton.addEventListener('click', OnPause);
  requestAnimationFrame(OnFrame);
})();
