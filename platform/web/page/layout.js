// Where the page's own controls go: never over the game's picture. The picture is fitted into
// what the controls leave of the window: beside it where the window is wider than the picture
// (a landscape phone, a wide monitor), in a strip above it where it is not, below it when the
// window stands upright. The panels (Replays, Maps) sit together, one above the other or side by
// side in the strip; the one open takes a column of its own and the picture moves over for it;
// the line about a run being watched or raced sits with the controls.
'use strict';

(function () {
  var Gap = 8;
  // The narrowest the line about a run may be beside the picture; narrower, it goes in the strip.
  var LineMinWidth = 150;
  // The open panel's width, as its board fields want it.
  var PanelEm = 22;

  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var corner = document.getElementById('corner');
  var music = document.getElementById('music');
  var fullscreen = document.getElementById('fullscreen');
  var touch = document.getElementById('touch');
  var pause = document.getElementById('pause');
  // The panels' box: what the layout places and sizes, whichever panel is open.
  var panel = document.getElementById('panels');
  var line = document.getElementById('run-line');

  // The notch and the rounded corners of a phone, read once a layout through a probe.
  var probe = document.createElement('div');
  probe.style.cssText = 'position: fixed; visibility: hidden; pointer-events: none; padding: env(safe-area-inset-top, 0px)' +
                        ' env(safe-area-inset-right, 0px) env(safe-area-inset-bottom, 0px) env(safe-area-inset-left, 0px);';
  document.body.appendChild(probe);

  function SafeArea() {
    var s = getComputedStyle(probe);
    var top = parseFloat(s.paddingTop) || 0, right = parseFloat(s.paddingRight) || 0;
    var bottom = parseFloat(s.paddingBottom) || 0, left = parseFloat(s.paddingLeft) || 0;
    return { x: left, y: top, w: innerWidth - left - right, h: innerHeight - top - bottom };
  }

  function Shown(e) { return !!e && !e.hidden && getComputedStyle(e).display !== 'none'; }
  function Size(e) { return Shown(e) ? { w: e.offsetWidth, h: e.offsetHeight } : { w: 0, h: 0 }; }

  function Place(e, x, y, w) {
    e.style.left = Math.round(x) + 'px';
    e.style.top = Math.round(y) + 'px';
    e.style.right = 'auto';
    e.style.width = w === undefined ? '' : Math.round(w) + 'px';
  }

  // The buttons of the right-hand group in a row or a column, and what they take.
  function ButtonsGroup(pauseShown) {
    var items = [music, fullscreen].filter(Shown).map(Size);
    if (pauseShown) items.push(Size(pause));
    var row = { w: 0, h: 0 }, column = { w: 0, h: 0 };
    items.forEach(function (s, i) {
      row.w += s.w + (i ? 6 : 0);
      row.h = Math.max(row.h, s.h);
      column.w = Math.max(column.w, s.w);
      column.h += s.h + (i ? 6 : 0);
    });
    return { row: row, column: column, count: items.length };
  }

  // Lays the buttons out from the top right corner of (right, top), in a row or a column.
  function PlaceButtons(right, top, asColumn, pauseShown) {
    corner.classList.toggle('column', asColumn);
    var size = Size(corner);
    Place(corner, right - size.w, top);
    if (!pauseShown) return;
    var p = Size(pause);
    if (asColumn) {
      Place(pause, right - p.w, top + size.h + (size.h ? 6 : 0));
    } else {
      Place(pause, right - p.w, top);
      Place(corner, right - p.w - 6 - size.w, top);
    }
  }

  // The line's height at a width, wrapped or on one line.
  function LineHeight(width, wrap) {
    if (!Shown(line)) return 0;
    line.classList.toggle('one-line', !wrap);
    line.style.width = Math.round(width) + 'px';
    return line.offsetHeight;
  }

  function LineWidth() {
    if (!Shown(line)) return 0;
    line.classList.add('one-line');
    line.style.width = 'auto';
    return line.scrollWidth + 1;
  }

  // One panel open at a time: it takes the column, and the others fold under their headings.
  function PanelOpen() { return !!panel.querySelector(':scope > details[open]'); }

  function OnPanelToggle(event) {
    if (event.target.parentNode !== panel) return;
    if (event.target.open) {
      Array.prototype.forEach.call(panel.children, function (d) { if (d !== event.target && d.open) d.open = false; });
    }
    Layout();
  }

  // The closed panels' headings one above the other (beside the picture) or side by side (in the strip).
  function PanelsInRow(inRow) { panel.classList.toggle('row', inRow && !PanelOpen()); }

  function Scale(w, h) { return Math.max(0, Math.min(w / canvas.width, h / canvas.height)); }

  function SetStage(x, y, w, h) {
    stage.style.left = Math.round(x) + 'px';
    stage.style.top = Math.round(y) + 'px';
    stage.style.width = Math.max(0, Math.round(w)) + 'px';
    stage.style.height = Math.max(0, Math.round(h)) + 'px';
    stage.style.right = stage.style.bottom = 'auto';
  }

  // The panel's box, open or closed; an open panel scrolls within the height it is given.
  function PanelSize(width, maxHeight) {
    panel.style.width = width ? Math.round(width) + 'px' : '';
    panel.style.maxHeight = maxHeight ? Math.round(maxHeight) + 'px' : '';
    return Size(panel);
  }

  function OpenPanelWidth(area) {
    var em = parseFloat(getComputedStyle(panel).fontSize) || 13;
    return Math.min(PanelEm * em, area.w - 2 * Gap);
  }

  // Upright: the picture across the top, then the buttons, the line and the panel below it.
  function Upright(area, pauseShown) {
    var buttons = ButtonsGroup(pauseShown);
    var pictureH = Math.min(area.w * canvas.height / canvas.width, area.h - buttons.row.h - 2 * Gap);
    SetStage(area.x, area.y, area.w, pictureH);
    var y = area.y + pictureH + Gap;
    PlaceButtons(area.x + area.w - Gap, y, false, pauseShown);
    y += buttons.row.h + Gap;
    var width = area.w - 2 * Gap;
    if (Shown(line)) {
      var h = LineHeight(width, true);
      Place(line, area.x + Gap, y, width);
      y += h + Gap;
    }
    var bottom = area.y + area.h - Gap;
    PanelsInRow(false);
    PanelSize(PanelOpen() ? width : 0, bottom - y);
    Place(panel, area.x + Gap, y);
    return 'upright';
  }

  // Beside the picture: the panel and the line in a column on the left, the buttons in one on the right.
  function Beside(area, pauseShown, leftW) {
    var buttons = ButtonsGroup(pauseShown);
    // A closed panel leaves the picture centred, with equal margins for the two columns.
    var rightW = PanelOpen() ? buttons.column.w + 2 * Gap : leftW;
    PanelsInRow(false);
    var lineH = Shown(line) ? LineHeight(leftW - 2 * Gap, true) : 0;
    SetStage(area.x + leftW, area.y, area.w - leftW - rightW, area.h);
    PlaceButtons(area.x + area.w - Gap, area.y + Gap, true, pauseShown);
    var panelMax = area.h - 2 * Gap - (lineH ? lineH + Gap : 0);
    var p = PanelSize(PanelOpen() ? leftW - 2 * Gap : 0, panelMax);
    Place(panel, area.x + Gap, area.y + Gap);
    if (lineH) Place(line, area.x + Gap, area.y + Gap + p.h + Gap, leftW - 2 * Gap);
    return 'beside';
  }

  // The room for the line in a strip of a width, between the panel's heading and the buttons.
  function MiddleWidth(width, buttonsW, headingW) {
    return width - 3 * Gap - buttonsW - (headingW ? headingW + Gap : 0);
  }

  // Above the picture: a strip with the panel's heading on the left, the buttons on the right and
  // the line between them or, where it does not fit there, in a second row. An open panel takes
  // a column on the left instead and the strip spans what is left.
  function Above(area, pauseShown, plan) {
    var buttons = ButtonsGroup(pauseShown);
    var left = area.x, width = area.w;
    if (PanelOpen()) {
      left += plan.columnW;
      width -= plan.columnW;
    }
    PanelsInRow(true);
    var closed = PanelOpen() ? { w: 0, h: 0 } : PanelSize(0, 0);
    var rowH = Math.max(buttons.row.h, closed.h);
    var top = area.y + Gap, stripH = rowH + 2 * Gap;
    PlaceButtons(left + width - Gap, top, false, pauseShown);
    if (!PanelOpen()) Place(panel, left + Gap, top);
    if (Shown(line)) {
      var middleX = left + Gap + (closed.w ? closed.w + Gap : 0);
      var middleW = MiddleWidth(width, buttons.row.w, closed.w);
      if (plan.lineW <= middleW) {
        LineHeight(middleW, false);
        Place(line, middleX, top + (rowH - line.offsetHeight) / 2, middleW);
      } else {
        var h = LineHeight(width - 2 * Gap, true);
        Place(line, left + Gap, top + rowH + Gap, width - 2 * Gap);
        stripH += h + Gap;
      }
    }
    if (PanelOpen()) {
      PanelSize(plan.columnW - 2 * Gap, area.h - 2 * Gap);
      Place(panel, area.x + Gap, area.y + Gap);
    }
    SetStage(left, area.y + stripH, width, area.h - stripH);
    return 'above';
  }

  // How big the picture comes out beside the controls and above them; the bigger wins.
  function Plan(area, pauseShown) {
    var buttons = ButtonsGroup(pauseShown);
    PanelsInRow(false);
    var closed = PanelOpen() ? { w: 0, h: 0 } : PanelSize(0, 0);
    PanelsInRow(true);
    var strip = PanelOpen() ? { w: 0, h: 0 } : PanelSize(0, 0);
    var lineShown = Shown(line);
    var columnW = PanelOpen() ? OpenPanelWidth(area) + 2 * Gap
                             : Math.max(closed.w, lineShown ? LineMinWidth : 0) + 2 * Gap;
    var rightW = buttons.column.w + 2 * Gap;
    // Beside: a centred picture needs the wider column's room on both sides; an open panel is
    // a column of its own and the picture moves over for it.
    var besideW = PanelOpen() ? area.w - columnW - rightW : area.w - 2 * Math.max(columnW, rightW);
    var beside = Scale(besideW, area.h);
    var stripH = Math.max(buttons.row.h, strip.h) + 2 * Gap;
    var lineW = lineShown ? LineWidth() : 0;
    var middleW = MiddleWidth(area.w - (PanelOpen() ? columnW : 0), buttons.row.w, strip.w);
    if (lineShown && lineW > middleW) stripH += LineHeight(area.w - 2 * Gap, true) + Gap;
    var above = Scale(area.w - (PanelOpen() ? columnW : 0), area.h - stripH);
    return { beside: beside, above: above, columnW: PanelOpen() ? columnW : Math.max(columnW, rightW), lineW: lineW };
  }

  function Layout() {
    var area = SafeArea();
    var pauseShown = Shown(touch) && Shown(pause);
    var mode;
    if (area.h > area.w) {
      mode = Upright(area, pauseShown);
    } else {
      var plan = Plan(area, pauseShown);
      mode = plan.beside >= plan.above ? Beside(area, pauseShown, plan.columnW) : Above(area, pauseShown, plan);
    }
    document.body.dataset.layout = mode;
    if (window.quorb && window.quorb.fitCanvas) window.quorb.fitCanvas();
    // The touch controls rest their sticks beside the picture where it now is.
    window.dispatchEvent(new Event('quorb-layout'));
  }

  // Anything that changes what the controls take: the window, the touch controls coming and
  // going, the panel opened, the line's words, the fullscreen button's label.
  var watched = new MutationObserver(Layout);
  watched.observe(document.body, { attributes: true, attributeFilter: ['class'] });
  watched.observe(touch, { attributes: true, attributeFilter: ['hidden'] });
  watched.observe(line, { attributes: true, attributeFilter: ['hidden'], childList: true, characterData: true, subtree: true });
  watched.observe(fullscreen, { attributes: true, attributeFilter: ['hidden'], childList: true, characterData: true, subtree: true });
  watched.observe(music, { attributes: true, attributeFilter: ['hidden'] });
  // A panel's toggle does not bubble: the panels' box hears it as it passes down.
  panel.addEventListener('toggle', OnPanelToggle, true);
  window.addEventListener('resize', Layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', Layout);
  Layout();

  // For the browser tests: lay out now, and say how.
  window.quorbLayout = { layout: function () { Layout(); return document.body.dataset.layout; } };
})();
