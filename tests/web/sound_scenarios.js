// The sound effects in the page. The web mixer's calls, reached from the page, play WAV files
// the test writes into the game's file system: what loads and what is refused, no sound before
// the player's first gesture, how long a channel plays, which channel a sound takes and at what
// level on each side. Then the game's own sounds: heard while firing, silenced by the speaker
// button and brought back by M.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('./browser');

// A WAV file's bytes. samples are the integers as stored (unsigned for 8 bits), frame after
// frame; chunks come before the data chunk; dataSize overrides the data chunk's stated length.
function Wav({ riff = 'RIFF', wave = 'WAVE', format = 1, channels = 1, rate = 22050, bits = 16, samples = [],
               fmtExtra = 0, chunks = [], dataSize = null, withFmt = true, withData = true }) {
    const bytesPerSample = bits / 8;
    const data = Buffer.alloc(samples.length * bytesPerSample);
    samples.forEach((s, i) => {
        if (bits === 8) data.writeUInt8(s, i);
        else if (bits === 16) data.writeInt16LE(s, i * 2);
        else data.writeIntLE(s, i * bytesPerSample, bytesPerSample);
    });
    const fmt = Buffer.alloc(16 + fmtExtra);
    fmt.writeUInt16LE(format, 0);
    fmt.writeUInt16LE(channels, 2);
    fmt.writeUInt32LE(rate, 4);
    fmt.writeUInt32LE(rate * channels * bytesPerSample, 8);
    fmt.writeUInt16LE(channels * bytesPerSample, 12);
    fmt.writeUInt16LE(bits, 14);
    const chunk = (id, body, size = body.length) => {
        const head = Buffer.alloc(8);
        head.write(id, 0, 'latin1');
        head.writeUInt32LE(size, 4);
        return Buffer.concat([head, body, Buffer.alloc(body.length & 1)]);
    };
    const parts = [];
    if (withFmt) parts.push(chunk('fmt ', fmt));
    for (const [id, body] of chunks) parts.push(chunk(id, body));
    if (withData) parts.push(chunk('data', data, dataSize === null ? data.length : dataSize));
    const body = Buffer.concat([Buffer.from(wave, 'latin1'), ...parts]);
    const head = Buffer.alloc(8);
    head.write(riff, 0, 'latin1');
    head.writeUInt32LE(body.length, 4);
    return Buffer.concat([head, body]);
}

// A sine of the given length and frequency, 16-bit mono at 22050 Hz, faded over its first and
// last 5 ms so that it starts and stops without a click.
function Tone(seconds, amplitude = 0.5, hz = 440) {
    const rate = 22050, frames = Math.round(seconds * rate), fade = rate / 200;
    const samples = [];
    for (let i = 0; i < frames; i++) {
        const envelope = Math.min(1, i / fade, (frames - 1 - i) / fade);
        samples.push(Math.round(32767 * amplitude * envelope * Math.sin(2 * Math.PI * hz * i / rate)));
    }
    return Wav({ samples });
}

const Ramp = [0, 16384, -16384, 32767, -32768, 1];

// What the web mixer loads and what it refuses. A loaded file's first samples are as the page's
// buffer holds them (first) and as the chunk holds them for the game to read, 16-bit stereo at
// the game's 22050 Hz (opened, with its length in bytes).
const RampOpened = [0, 0, 16384, 16384, -16384, -16384, 32767, 32767, -32768, -32768, 1, 1];
const WavCases = [
    { name: '16-bit mono', bytes: Wav({ samples: Ramp }), loads: { frames: 6, channels: 1, rate: 22050,
                                                                   first: [0, 0.5, -0.5, 32767 / 32768] },
      opened: RampOpened, openedBytes: 24 },
    { name: '8-bit unsigned', bytes: Wav({ bits: 8, samples: [128, 192, 64, 255, 0] }),
      loads: { frames: 5, channels: 1, rate: 22050, first: [0, 0.5, -0.5, 127 / 128] },
      opened: [0, 0, 16384, 16384, -16384, -16384, 32512, 32512, -32768, -32768], openedBytes: 20 },
    { name: '16-bit stereo at 44100 Hz', bytes: Wav({ channels: 2, rate: 44100, samples: [...Ramp, 7, 9] }),
      loads: { frames: 4, channels: 2, rate: 44100, first: [0, -0.5, -1, 7 / 32768] },
      opened: [0, 16384, -32768, 1], openedBytes: 8 },
    { name: 'an odd-length chunk before the data, and a longer format chunk',
      bytes: Wav({ fmtExtra: 2, chunks: [['LIST', Buffer.from('abc')]], samples: Ramp }),
      loads: { frames: 6, channels: 1, rate: 22050, first: [0, 0.5, -0.5, 32767 / 32768] },
      opened: RampOpened, openedBytes: 24 },
    { name: 'an odd last byte of data', bytes: Wav({ bits: 8, samples: [128, 192, 64] }),
      loads: { frames: 3, channels: 1, rate: 22050, first: [0, 0.5, -0.5] },
      opened: [0, 0, 16384, 16384, -16384, -16384], openedBytes: 12 },
    { name: 'data cut short', bytes: Wav({ samples: Ramp, dataSize: 100 }), loads: null },
    { name: 'not RIFF', bytes: Wav({ riff: 'RIFX', samples: Ramp }), loads: null },
    { name: 'not WAVE', bytes: Wav({ wave: 'AVI ', samples: Ramp }), loads: null },
    { name: 'float samples', bytes: Wav({ format: 3, bits: 32, samples: [0, 1] }), loads: null },
    { name: '24-bit samples', bytes: Wav({ bits: 24, samples: [0, 1] }), loads: null },
    { name: 'three channels', bytes: Wav({ channels: 3, samples: [0, 1, 2] }), loads: null },
    { name: 'no format chunk', bytes: Wav({ withFmt: false, samples: Ramp }), loads: null },
    { name: 'no data chunk', bytes: Wav({ withData: false }), loads: null },
    { name: 'no samples', bytes: Wav({ samples: [] }), loads: null },
    { name: 'an empty file', bytes: Buffer.alloc(0), loads: null },
    { name: 'a missing file', bytes: null, loads: null },
];

// Functions run in the page: the mixer's calls by name, and the chunk of a file (given in
// base64, or null for none) written into the game's file system.
const PageHelpers = `(() => {
    const call = (name, ...args) => Module.ccall(name, 'number', args.map(() => 'number'), args);
    window.soundTest = {
        call,
        load(file, base64) {
            if (base64 !== null) Module.FS.writeFile(file, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
            const rw = Module.ccall('SDL_RWFromFile', 'number', ['string', 'string'], [file, 'rb']);
            return call('Mix_LoadWAV_RW', rw, 1);
        },
    };
    return true;
})()`;

const Call = (session, name, ...args) => b.Evaluate(session, `soundTest.call(${JSON.stringify(name)}, ${args.join(', ')})`);
const Stats = (session) => b.Evaluate(session, 'quorbSounds.stats()');

async function LoadTone(session, name, seconds, amplitude) {
    return b.Evaluate(session, `soundTest.load('/tmp/${name}.wav', '${Tone(seconds, amplitude).toString('base64')}')`);
}

// Both sides' levels of a channel as the page plays a mono sound through it (the equal-power
// panner's gains at its pan), or its gain alone where the browser has no panner.
function Sides(channel) {
    const angle = (channel.pan + 1) * Math.PI / 4;
    return [channel.gain * Math.cos(angle), channel.gain * Math.sin(angle)];
}

// How long a channel plays, by the loops and the ticks it is given: measured on the audio
// clock from the play until the mixer says the channel is free, which may be later than the
// sound's end on a busy machine but never sooner.
const LengthCases = [
    { name: 'a sound plays once', seconds: 0.3, loops: 0, ticks: -1, atLeast: 0.3, before: 3 },
    { name: 'two more loops play it three times', seconds: 0.2, loops: 2, ticks: -1, atLeast: 0.6, before: 5 },
    { name: 'ticks cut it short', seconds: 6, loops: 0, ticks: 150, atLeast: 0.15, before: 5 },
    { name: 'ticks cut a sound looping for ever', seconds: 0.1, loops: -1, ticks: 400, atLeast: 0.4, before: 5 },
];

// A channel's volume and panning, as SDL_mixer scales each side: volume / 128 * side / 255.
const LevelCases = [
    { volume: 128, left: 255, right: 255 }, { volume: 128, left: 255, right: 0 },
    { volume: 128, left: 0, right: 255 }, { volume: 64, left: 200, right: 55 },
    { volume: 32, left: 10, right: 240 }, { volume: 0, left: 255, right: 255 },
    { volume: 128, left: 0, right: 0 },
];

async function MixerScenarios(server, { Check, Expect, WithBrowser, ExpectNoPageErrors, MenuPointer, ClickGamePixel }) {
    await WithBrowser({ width: 800, height: 600 }, async (session) => {
        let tone = 0;
        await Check('sounds: nothing plays before the player\'s first click or key', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 30', 60000,
                            'the game');
            await b.Evaluate(session, PageHelpers);
            tone = await LoadTone(session, 'tone', 0.5, 0.5);
            Expect(tone !== 0, 'the tone did not load');
            const channel = await Call(session, 'Mix_PlayChannelTimed', -1, tone, 0, -1);
            const stats = await Stats(session);
            Expect(channel >= 0, `the play was refused (${channel})`);
            Expect(stats.state === 'none' && stats.started === 0, `before any gesture the audio is ${stats.state}, ` +
                   `${stats.started} sources started`);
            Expect((await Call(session, 'Mix_Playing', -1)) === 0, 'a channel plays before any gesture');
            // A click on the menu clear of its buttons: the player's first gesture.
            await ClickGamePixel(session, MenuPointer.x, MenuPointer.y);
            await b.WaitFor(session, 'quorbSounds.stats().state === "running"', 60000, 'the audio to run after a click');
            const then = await Stats(session);
            return `the page\u2019s audio then ${then.state}, ${then.latencyMs.toFixed(1)} ms from a start to the output`;
        });

        await Check('sounds: a played WAV file is heard through the browser\'s audio until it ends', async () => {
            const before = await Stats(session);
            const channel = await Call(session, 'Mix_PlayChannelTimed', -1, tone, 0, -1);
            Expect(channel >= 0, `no channel (${channel})`);
            const after = await Stats(session);
            Expect(after.started === before.started + 1 && after.heard === before.heard + 1,
                   `${after.started - before.started} sources started, ${after.heard - before.heard} heard`);
            Expect((await Call(session, 'Mix_Playing', channel)) === 1, 'the channel does not play');
            const peak = await b.WaitFor(session, '(p => p > 0.3 && p)(quorbSounds.stats().peak)', 60000,
                                         'the tone in the page\'s output');
            Expect(peak < 0.51, `the tone of peak 0.5 leaves the page at ${peak}`);
            await b.WaitFor(session, `soundTest.call('Mix_Playing', ${channel}) === 0`, 60000, 'the tone to end');
            await b.WaitFor(session, 'quorbSounds.stats().peak === 0', 60000, 'silence after the tone');
            return `peak ${peak.toFixed(3)} at the output`;
        });

        await Check('sounds: WAV files loaded and refused', async () => {
            const wrong = [];
            for (const [i, c] of WavCases.entries()) {
                const file = `/tmp/case-${i}.wav`;
                const result = await b.Evaluate(session, `(() => {
                    const before = quorbSounds.stats().lastLoaded;
                    const chunk = soundTest.load(${JSON.stringify(file)}, ${c.bytes ? `'${c.bytes.toString('base64')}'` : 'null'});
                    const after = quorbSounds.stats().lastLoaded;
                    // The chunk's abuf and alen, as SDL_mixer lays them out after its first int.
                    const abuf = chunk && Module.HEAP32[(chunk >> 2) + 1], alen = chunk && Module.HEAPU32[(chunk >> 2) + 2];
                    const opened = chunk ? Array.from(Module.HEAP16.subarray(abuf >> 1, (abuf >> 1) + Math.min(alen >> 1, 16))) : null;
                    if (chunk) soundTest.call('Mix_FreeChunk', chunk);
                    return { chunk, loaded: after !== before && after ? after : null, opened, alen };
                })()`);
                if (!c.loads) {
                    if (result.chunk !== 0) wrong.push(`${c.name}: loaded`);
                    continue;
                }
                const got = result.loaded;
                const same = got && got.frames === c.loads.frames && got.channels === c.loads.channels &&
                    got.rate === c.loads.rate && c.loads.first.every((v, k) => Math.abs(got.first[k] - v) < 1e-6);
                if (!result.chunk || !same) wrong.push(`${c.name}: ${result.chunk ? JSON.stringify(got) : 'refused'}`);
                else if (result.alen !== c.openedBytes || result.opened.join() !== c.opened.join()) {
                    wrong.push(`${c.name}: the chunk holds ${result.alen} bytes, ${result.opened.join(' ')}`);
                }
            }
            Expect(!wrong.length, wrong.join('; '));
            return `${WavCases.length} files`;
        });

        await Check('sounds: how long a channel plays by its loops and ticks', async () => {
            const wrong = [], seen = [];
            for (const c of LengthCases) {
                const chunk = await LoadTone(session, 'length', c.seconds, 0.2);
                const played = await b.Evaluate(session, `(() => {
                    const channel = soundTest.call('Mix_PlayChannelTimed', 0, ${chunk}, ${c.loops}, ${c.ticks});
                    return { channel, start: quorbSounds.stats().clock };
                })()`);
                await b.WaitFor(session, `soundTest.call('Mix_Playing', ${played.channel}) === 0`, 60000,
                                `the end of "${c.name}"`);
                const length = (await Stats(session)).clock - played.start;
                await Call(session, 'Mix_FreeChunk', chunk);
                seen.push(`${c.name} ${length.toFixed(2)} s`);
                if (length < c.atLeast - 0.01 || length > c.before) wrong.push(`${c.name}: ${length.toFixed(3)} s`);
            }
            Expect(!wrong.length, wrong.join('; '));
            return seen.join(', ');
        });

        await Check('sounds: a sound looping for ever plays until halted or its chunk is freed', async () => {
            const chunk = await LoadTone(session, 'loop', 0.05, 0.2);
            const channel = await Call(session, 'Mix_PlayChannelTimed', -1, chunk, -1, -1);
            const clock = (await Stats(session)).clock;
            await b.WaitFor(session, `quorbSounds.stats().clock > ${clock + 0.5}`, 60000, 'ten lengths of the loop');
            Expect((await Call(session, 'Mix_Playing', channel)) === 1, 'the loop stopped by itself');
            await Call(session, 'Mix_HaltChannel', channel);
            Expect((await Call(session, 'Mix_Playing', channel)) === 0, 'the halted channel still plays');
            await Call(session, 'Mix_PlayChannelTimed', channel, chunk, -1, -1);
            await Call(session, 'Mix_FreeChunk', chunk);
            Expect((await Call(session, 'Mix_Playing', channel)) === 0, 'the channel of a freed chunk still plays');
            await b.WaitFor(session, 'quorbSounds.stats().peak === 0', 60000, 'silence after the halt');
        });

        await Check('sounds: channel -1 takes the first free channel past the reserved ones', async () => {
            const chunk = await LoadTone(session, 'busy', 0.05, 0.1);
            const play = (channel) => Call(session, 'Mix_PlayChannelTimed', channel, chunk, -1, -1);
            const steps = [
                ['3 channels', () => Call(session, 'Mix_AllocateChannels', 3), 3],
                ['1 reserved', () => Call(session, 'Mix_ReserveChannels', 1), 1],
                ['a first sound', () => play(-1), 1],
                ['a second sound', () => play(-1), 2],
                ['a third: none free', () => play(-1), -1],
                ['the reserved one by number', () => play(0), 0],
                ['a channel past the last', () => play(3), -1],
                ['a negative channel', () => play(-2), -1],
                ['how many play', () => Call(session, 'Mix_Playing', -1), 3],
                ['the count asked', () => Call(session, 'Mix_AllocateChannels', -1), 3],
                ['2 channels', () => Call(session, 'Mix_AllocateChannels', 2), 2],
                ['how many play then', () => Call(session, 'Mix_Playing', -1), 2],
                ['5 reserved of 2', () => Call(session, 'Mix_ReserveChannels', 5), 2],
                ['all reserved: none free', () => play(-1), -1],
                ['none reserved', () => Call(session, 'Mix_ReserveChannels', 0), 0],
                ['channel 1 halted', () => Call(session, 'Mix_HaltChannel', 1), 0],
                ['then free', () => play(-1), 1],
                ['all halted', () => Call(session, 'Mix_HaltChannel', -1), 0],
                ['none play', () => Call(session, 'Mix_Playing', -1), 0],
                ['8 channels again', () => Call(session, 'Mix_AllocateChannels', 8), 8],
            ];
            const wrong = [];
            for (const [name, step, expected] of steps) {
                const got = await step();
                if (got !== expected) wrong.push(`${name}: ${got}, not ${expected}`);
            }
            await Call(session, 'Mix_FreeChunk', chunk);
            Expect(!wrong.length, wrong.join('; '));
        });

        await Check('sounds: each side of a channel at SDL_mixer\'s level for its volume and panning', async () => {
            const chunk = await LoadTone(session, 'level', 0.05, 0.1);
            const wrong = [];
            const channel = 5;
            for (const c of LevelCases) {
                // Set before the play and while it plays: the page applies both.
                await Call(session, 'Mix_Volume', channel, c.volume);
                await Call(session, 'Mix_SetPanning', channel, c.left, c.right);
                const startedBefore = await Stats(session);
                await Call(session, 'Mix_PlayChannelTimed', channel, chunk, -1, -1);
                const atStart = await Stats(session);
                await Call(session, 'Mix_Volume', channel, 128);
                await Call(session, 'Mix_SetPanning', channel, 255, 255);
                await Call(session, 'Mix_Volume', channel, c.volume);
                await Call(session, 'Mix_SetPanning', channel, c.left, c.right);
                const live = (await Stats(session)).channels[channel];
                const want = [c.volume / 128 * c.left / 255, c.volume / 128 * c.right / 255];
                const label = `volume ${c.volume} sides ${c.left}/${c.right}`;
                for (const [when, level] of [['at the start', atStart.channels[channel]], ['while playing', live]]) {
                    const got = Sides(level);
                    if (Math.abs(got[0] - want[0]) > 1e-6 || Math.abs(got[1] - want[1]) > 1e-6) {
                        wrong.push(`${label} ${when}: ${got.map((v) => v.toFixed(3)).join('/')}`);
                    }
                }
                const heard = atStart.heard - startedBefore.heard;
                if (heard !== (want[0] + want[1] > 0 ? 1 : 0)) wrong.push(`${label}: heard ${heard}`);
            }
            await Call(session, 'Mix_HaltChannel', channel);
            await Call(session, 'Mix_Volume', channel, 128);
            await Call(session, 'Mix_SetPanning', channel, 255, 255);
            const volumes = [];
            for (let i = 0; i < 8; i++) volumes.push(await Call(session, 'Mix_Volume', i, i * 16));
            const mean = await Call(session, 'Mix_Volume', -1, 100);
            if (mean !== 56) wrong.push(`the mean of 0, 16, .. 112 is given as ${mean}`);
            if ((await Call(session, 'Mix_Volume', 3, -1)) !== 100) wrong.push('Mix_Volume(-1, 100) left channel 3 elsewhere');
            if ((await Call(session, 'Mix_Volume', 3, 500)) !== 100 || (await Call(session, 'Mix_Volume', 3, -1)) !== 128) {
                wrong.push('a volume above the most is not the most');
            }
            if ((await Call(session, 'Mix_SetPanning', 8, 255, 0)) !== 0) wrong.push('a channel past the last was panned');
            await Call(session, 'Mix_Volume', -1, 128);
            await Call(session, 'Mix_FreeChunk', chunk);
            Expect(!wrong.length, wrong.join('; '));
            return `${LevelCases.length} levels`;
        });

        await Check('sounds: no page errors in the mixer\'s checks', async () => ExpectNoPageErrors(session));
    });
}

// Holds the button down over the world for a while, aiming right of the player: the sources
// started and heard meanwhile, the loudest output seen, and the most shot traces (white pixels)
// in one picture, which tell that the player did fire.
async function HoldFireAndListen(session, h) {
    const at = await b.GamePixelToClient(session, '#screen', 520, 240);
    await b.MouseMove(session, at.x, at.y);
    await h.WaitFrames(session, 5);
    const before = await Stats(session);
    const traces = `(${h.CountWhiteInPage})(${JSON.stringify(h.WorldArea)})`;
    await b.MouseDown(session, at.x, at.y);
    let peak = 0, white = 0;
    await b.SampleForFrames(session, 60, async () => {
        const seen = await b.Evaluate(session, `[quorbSounds.stats().peak, ${traces}]`);
        peak = Math.max(peak, seen[0]);
        white = Math.max(white, seen[1]);
    });
    await b.MouseUp(session, at.x, at.y);
    const after = await Stats(session);
    return { started: after.started - before.started, heard: after.heard - before.heard, peak, white };
}

const Fired = (r) => r.white >= 50;
const Describe = (r) => `${r.heard} of ${r.started} sources heard, peak ${r.peak.toFixed(3)}, ${r.white} white pixels`;

// The speaker button's title and look, and a picture of the page for a person to look at.
async function SpeakerShown(session, h, name) {
    const shown = await b.Evaluate(session, `(() => { const m = document.getElementById('music');
        return { title: m.title, muted: m.classList.contains('muted'), label: m.getAttribute('aria-label') }; })()`);
    await b.Screenshot(session, path.join(h.Work, `speaker-${name}.png`));
    return shown;
}

async function GameSoundScenarios(server, h) {
    const { Check, Expect } = h;
    await h.WithBrowser({ width: 900, height: 600 }, async (session) => {
        await Check('sounds: the menu left alone makes no sound', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, `window.quorb && window.quorb.frameCount() > ${h.MenuFrames}`, 60000, 'the menu');
            const stats = await Stats(session);
            Expect(stats.state === 'none' && stats.started === 0, `the audio is ${stats.state}, ${stats.started} sources started`);
            const shown = await SpeakerShown(session, h, 'on');
            Expect(shown.title === 'Sound on: click or M turns it off' && !shown.muted && shown.label === 'Sound',
                   `the speaker button: ${JSON.stringify(shown)}`);
        });

        await Check("sounds: firing in a game is heard through the browser's audio", async () => {
            const r = await h.MeasureInGame(session, () => HoldFireAndListen(session, h), (x) => Fired(x) && x.heard >= 2);
            Expect(Fired(r), `the player did not fire: ${Describe(r)}`);
            Expect(r.heard >= 2 && r.peak > 0.01, `firing is not heard: ${Describe(r)}`);
            Expect(r.peak < 1, `the output reaches full scale: ${Describe(r)}`);
            return Describe(r);
        });

        await Check('sounds: the speaker button silences the sounds and M brings them back', async () => {
            await h.ClickElement(session, '#music');
            const shown = await SpeakerShown(session, h, 'off');
            Expect(shown.title === 'Sound off: click or M turns it on' && shown.muted, `the speaker button: ${JSON.stringify(shown)}`);
            await b.WaitFor(session, 'quorbSounds.stats().peak === 0', 60000, 'silence once muted');
            const muted = await h.MeasureInGame(session, () => HoldFireAndListen(session, h), Fired);
            Expect(Fired(muted), `the player did not fire: ${Describe(muted)}`);
            Expect(muted.heard === 0 && muted.peak === 0, `muted, firing is heard: ${Describe(muted)}`);
            await b.PressKey(session, 'm');
            await b.WaitFor(session, '!document.getElementById("music").classList.contains("muted")', 60000,
                            'the button to show the sound on');
            const back = await h.MeasureInGame(session, () => HoldFireAndListen(session, h), (x) => Fired(x) && x.heard >= 2);
            Expect(back.heard >= 2 && back.peak > 0.01, `after M, firing is not heard: ${Describe(back)}`);
            return `muted: ${Describe(muted)}; after M: ${Describe(back)}`;
        });

        await Check("sounds: no page errors in the game's sounds", async () => h.ExpectNoPageErrors(session));
    });
}

// A replay watched in a fresh page, whose only gesture was opening the Replays control: the
// bot's shots and kills are heard as the replay plays them.
async function ReplaySoundScenario(server, h) {
    await h.WithBrowser({ width: 900, height: 600 }, async (session) => {
        await h.Check('sounds: a replay watched in the page is heard', async () => {
            const file = path.join(h.folder, 'sounds.qreplay');
            const made = childProcess.spawnSync(path.resolve(h.desktop, 'quorb-autoplay'),
                ['--progress', '0', '--no-draw', '--seed', '4', '--frames', '300', '--record', file],
                { cwd: h.folder, encoding: 'utf8' });
            h.Expect(made.status === 0, `quorb-autoplay: ${made.stderr || made.error}`);
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10', 60000,
                            'the game');
            await h.ClickElement(session, '#replays summary');
            const base64 = fs.readFileSync(file).toString('base64');
            await b.Evaluate(session, `window.quorbReplays.watch(Uint8Array.from(atob('${base64}'),
                (c) => c.charCodeAt(0)), 'sounds.qreplay')`);
            h.Expect(await b.Evaluate(session, 'window.quorbReplays.watching()'), 'the replay is not watched');
            await b.WaitFor(session, 'window.quorbReplays.progress().ended', 120000, 'the replay to end');
            const stats = await Stats(session);
            h.Expect(stats.heard > 0, `the replay was silent: the audio ${stats.state}, ${stats.started} sources started`);
            h.ExpectNoPageErrors(session);
            return `${stats.heard} sounds heard`;
        });
    });
}

// A browser without Web Audio: the files load, nothing plays, the game goes on.
async function SilentBrowserScenario(server, h) {
    await h.WithBrowser({ width: 800, height: 600 }, async (session) => {
        await h.Check('sounds: without Web Audio a game plays on, silent', async () => {
            await session.client.Page.addScriptToEvaluateOnNewDocument({
                source: 'delete window.AudioContext; delete window.webkitAudioContext; delete window.AudioBuffer;' });
            await b.Navigate(session, server.url);
            await b.WaitFor(session, `window.quorb && window.quorb.frameCount() > ${h.MenuFrames}`, 60000, 'the menu');
            const r = await h.MeasureInGame(session, () => HoldFireAndListen(session, h), Fired);
            const stats = await Stats(session);
            h.Expect(Fired(r), `the player did not fire: ${Describe(r)}`);
            h.Expect(stats.state === 'none' && stats.started === 0, `the audio is ${stats.state}, ${stats.started} started`);
            h.Expect(await b.Evaluate(session, 'window.quorb.running()'), 'the game stopped');
            h.ExpectNoPageErrors(session);
            return Describe(r);
        });
    });
}

async function SoundScenarios(server, h) {
    await MixerScenarios(server, h);
    await GameSoundScenarios(server, h);
    await ReplaySoundScenario(server, h);
    await SilentBrowserScenario(server, h);
}

module.exports = { SoundScenarios };
