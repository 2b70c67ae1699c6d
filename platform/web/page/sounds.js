// The game's sound effects in the page: the web mixer's channels (web_mixer.c) played through
// Web Audio. Each channel is a buffer source through its own gain and stereo panner into one
// output. Browsers let a page make no sound before the player's first click, touch or key, so
// the audio starts at the first one anywhere on the page (the Replays button's too, so that a
// replay watched before any game is heard), and a sound asked for before it is not heard.
'use strict';

window.quorbSounds = (function () {
  var context = null, output = null, canPan = false;
  // The decoded sounds by the mixer's number (0 is none): an AudioBuffer, or until there is a
  // context in browsers that cannot make one without, the samples.
  var sounds = [null];
  // The channels by number: {gain, panner, source, level}.
  var channels = [];
  // For the page's tests: sources started, of them the ones started with a gain above 0, and
  // the last sound decoded.
  var started = 0, heard = 0, lastLoaded = null;
  var peakSamples = null;

  function Wake() {
    if (!context) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        context = new Context();
      } catch (e) {
        return;
      }
      canPan = typeof context.createStereoPanner === 'function';
      // Everything passes the analyser on its way out, so the tests hear what the player would.
      output = context.createAnalyser();
      output.fftSize = 2048;
      output.connect(context.destination);
    }
    if (context.state !== 'running' && context.state !== 'closed') context.resume().catch(function () {});
  }

  function Fill(buffer, samples, frames) {
    for (var c = 0; c < buffer.numberOfChannels; c++) {
      buffer.getChannelData(c).set(samples.subarray(c * frames, (c + 1) * frames));
    }
    return buffer;
  }

  function Describe(buffer, rate) {
    var peak = 0, first = Array.prototype.slice.call(buffer.getChannelData(0).subarray(0, 4));
    for (var c = 0; c < buffer.numberOfChannels; c++) {
      var data = buffer.getChannelData(c);
      for (var i = 0; i < data.length; i++) peak = Math.max(peak, Math.abs(data[i]));
    }
    return { frames: buffer.length, channels: buffer.numberOfChannels, rate: rate, peak: peak, first: first };
  }

  // The samples arrive once, at load, one channel after the other; the page keeps its own copy.
  function Load(samples, frames, channelCount, rate) {
    if (!window.AudioContext && !window.webkitAudioContext) return 0;
    var sound;
    try {
      sound = Fill(new AudioBuffer({ length: frames, numberOfChannels: channelCount, sampleRate: rate }), samples, frames);
    } catch (e) {
      sound = { samples: samples.slice(), frames: frames, channels: channelCount, rate: rate };
    }
    var id = sounds.indexOf(null, 1);
    if (id < 0) id = sounds.length;
    sounds[id] = sound;
    lastLoaded = sound.samples ? { frames: frames, channels: channelCount, rate: rate } : Describe(sound, rate);
    return id;
  }

  function Buffer(id) {
    var sound = sounds[id];
    if (sound && sound.samples) {
      sound = sounds[id] = Fill(context.createBuffer(sound.channels, sound.frames, sound.rate), sound.samples,
                                sound.frames);
    }
    return sound;
  }

  function Free(id) {
    if (id > 0) sounds[id] = null;
  }

  // SDL_mixer scales each side by its own level. A mono sound through the equal-power panner
  // comes out at the same two levels when the gain is their length and the pan their angle.
  function Level(volume, left, right) {
    var l = left / 255, r = right / 255;
    if (!canPan) return { gain: volume * Math.max(l, r), pan: 0 };
    return { gain: volume * Math.sqrt(l * l + r * r), pan: l + r > 0 ? Math.atan2(r, l) * 4 / Math.PI - 1 : 0 };
  }

  function Channel(number) {
    if (!channels[number]) {
      var gain = context.createGain(), panner = canPan ? context.createStereoPanner() : null;
      gain.connect(panner || output);
      if (panner) panner.connect(output);
      channels[number] = { gain: gain, panner: panner, source: null, level: null };
    }
    return channels[number];
  }

  // A level set while the channel plays glides there within milliseconds, without a click.
  function SetLevel(channel, level, glide) {
    channel.level = level;
    var params = [[channel.gain.gain, level.gain]];
    if (channel.panner) params.push([channel.panner.pan, level.pan]);
    params.forEach(function (p) {
      p[0].cancelScheduledValues(0);
      if (glide) p[0].setTargetAtTime(p[1], context.currentTime, 0.005);
      else p[0].value = p[1];
    });
  }

  function Halt(number) {
    var channel = channels[number];
    if (!channel || !channel.source) return;
    var source = channel.source;
    channel.source = null;
    try {
      source.stop();
    } catch (e) {}
    source.disconnect();
  }

  // loops more plays after the first (-1: for ever), cut after ticks ms unless ticks is -1;
  // 1 when a source started.
  function Play(number, id, loops, ticks, volume, left, right) {
    if (!context || context.state === 'closed' || !sounds[id]) return 0;
    Halt(number);
    var channel = Channel(number), buffer = Buffer(id);
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = loops !== 0;
    source.connect(channel.gain);
    SetLevel(channel, Level(volume, left, right), false);
    var now = context.currentTime;
    var seconds = loops < 0 ? Infinity : buffer.duration * (loops + 1);
    if (ticks >= 0) seconds = Math.min(seconds, ticks / 1000);
    source.onended = function () {
      if (channel.source !== source) return;
      channel.source = null;
      source.disconnect();
    };
    source.start(now);
    if (seconds !== Infinity) source.stop(now + seconds);
    channel.source = source;
    started++;
    if (channel.level.gain > 0) heard++;
    return 1;
  }

  function Playing(number) {
    return channels[number] && channels[number].source ? 1 : 0;
  }

  function SetChannelLevel(number, volume, left, right) {
    if (channels[number]) SetLevel(channels[number], Level(volume, left, right), true);
  }

  // The loudest sample leaving the page in the analyser's last 2048.
  function Peak() {
    if (!output) return 0;
    if (!peakSamples) peakSamples = new Float32Array(output.fftSize);
    output.getFloatTimeDomainData(peakSamples);
    var peak = 0;
    for (var i = 0; i < peakSamples.length; i++) peak = Math.max(peak, Math.abs(peakSamples[i]));
    return peak;
  }

  function Stats() {
    return {
      state: context ? context.state : 'none',
      clock: context ? context.currentTime : 0,
      // How long after its start a sound reaches the speakers, as the browser tells it.
      latencyMs: context ? ((context.baseLatency || 0) + (context.outputLatency || 0)) * 1000 : null,
      started: started,
      heard: heard,
      playing: channels.filter(function (c) { return c && c.source; }).length,
      peak: Peak(),
      lastLoaded: lastLoaded,
      channels: channels.map(function (c) {
        return c ? { playing: !!c.source, gain: c.level && c.level.gain, pan: c.level && c.level.pan } : null;
      }),
    };
  }

  // The events browsers count as the player's gesture, on a touch screen too; whichever comes first.
  ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'].forEach(function (type) {
    window.addEventListener(type, Wake, { capture: true, passive: true });
  });

  return {
    stats: Stats,
    // Module's imports for the web mixer (quorb_library.js).
    hooks: {
      soundLoad: Load,
      soundFree: Free,
      soundPlay: Play,
      soundHalt: Halt,
      soundPlaying: Playing,
      soundLevel: SetChannelLevel,
    },
  };
})();
