// The C side's imports from the page: the SDL driver's canvas and event queue, the music and the
// sound effects. The page's scripts supply Module.canvas, Module.webEvents and the
// Module.present, Module.music* (page.js) and Module.sound* (sounds.js) hooks; in node none
// exist, and every import does nothing.
mergeInto(LibraryManager.library, {
  WebCanvasPresent: function () {
    return typeof document !== 'undefined' && Module['canvas'] ? 1 : 0;
  },

  // Each queued event is [type, a, b, c], the layout SDL_webvideo.c reads.
  WebTakeEvent: function (event) {
    var queue = Module['webEvents'];
    if (!queue || queue.length === 0) return 0;
    var e = queue.shift();
    for (var i = 0; i < 4; i++) HEAP32[(event >> 2) + i] = e[i] | 0;
    return 1;
  },

  WebPresent: function (rgba, w, h, startMs) {
    Module['present'](HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, startMs);
  },

  WebLoadMusic__deps: ['$FS'],
  WebLoadMusic: function (path) {
    if (!Module['musicLoad']) return 0;
    try {
      return Module['musicLoad'](FS.readFile(UTF8ToString(path)));
    } catch (e) {
      return 0;
    }
  },

  WebPlayMusic: function (track, loop) {
    if (Module['musicPlay']) Module['musicPlay'](track, loop !== 0);
  },

  WebSetMusicVolume: function (volume) {
    if (Module['musicVolume']) Module['musicVolume'](volume);
  },

  WebHaltMusic: function () {
    if (Module['musicHalt']) Module['musicHalt']();
  },

  WebPauseMusic: function () {
    if (Module['musicHalt']) Module['musicHalt']();
  },

  WebResumeMusic: function () {
    if (Module['musicResume']) Module['musicResume']();
  },

  // The samples, one channel after the other, are copied by the page; 0: it keeps no sound.
  WebLoadSound: function (samples, frames, channels, rate) {
    if (!Module['soundLoad']) return 0;
    return Module['soundLoad'](HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels), frames, channels,
                               rate);
  },

  WebFreeSound: function (sound) {
    if (Module['soundFree']) Module['soundFree'](sound);
  },

  WebPlaySound: function (channel, sound, loops, ticks, volume, left, right) {
    return Module['soundPlay'] ? Module['soundPlay'](channel, sound, loops, ticks, volume, left, right) : 0;
  },

  WebHaltSound: function (channel) {
    if (Module['soundHalt']) Module['soundHalt'](channel);
  },

  WebSoundPlaying: function (channel) {
    return Module['soundPlaying'] ? Module['soundPlaying'](channel) : 0;
  },

  WebSetChannelLevel: function (channel, volume, left, right) {
    if (Module['soundLevel']) Module['soundLevel'](channel, volume, left, right);
  },
});
