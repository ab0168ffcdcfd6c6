#!/usr/bin/env node
// A real LiveKit SDK participant that a test drives line by line.
//   node peer.cjs URL TOKEN [--publish-audio] [--publish-video] [--colour R,G,B]
//                 [--size WxH] [--video-codec vp8|vp9] [--subscribe]
// It prints one event a line on stdout (connected, published audio|video,
// participant-joined|left ID, subscribed audio|video ID, stats ..., disconnected, error TEXT)
// and obeys commands on stdin: mute-camera, unmute-camera, mute-microphone,
// unmute-microphone, stats, leave. Modules come from NODE_PATH.
'use strict';

// The SDK's logger writes JSON to stdout; keep it to warnings so the events stay readable.
process.env.NODE_ENV ??= 'production';

const readline = require('node:readline');
const rtc = require('@livekit/rtc-node');

const SAMPLE_RATE = 48000;
const SAMPLES_PER_FRAME = 480; // 10 ms
const TONE_HZ = 440;
const DEFAULT_VIDEO_SIZE = [320, 240];
const FRAME_INTERVAL_MS = 33;
// Frequency is judged over the last half second, so it follows mute and unmute quickly.
const FREQUENCY_WINDOW_FRAMES = 50;
// Crossings count only between clearly positive and clearly negative samples, so codec
// noise around zero does not add any.
const CROSSING_THRESHOLD = 1000;

function say(line) {
    process.stdout.write(line + '\n');
}

function parseArguments(argv) {
    const options = { publishAudio: false, publishVideo: false, subscribe: false, colour: [0, 0, 255], size: DEFAULT_VIDEO_SIZE, videoCodec: 'vp8' };
    const positional = [];
    for (let i = 0; i < argv.length; ++i) {
        const arg = argv[i];
        if (arg === '--publish-audio') options.publishAudio = true;
        else if (arg === '--publish-video') options.publishVideo = true;
        else if (arg === '--subscribe') options.subscribe = true;
        else if (arg === '--colour') options.colour = argv[++i].split(',').map(Number);
        else if (arg === '--size') options.size = argv[++i].split('x').map(Number);
        else if (arg === '--video-codec') options.videoCodec = argv[++i];
        else positional.push(arg);
    }
    options.url = positional[0] ?? process.env.LIVEKIT_URL;
    options.token = positional[1] ?? process.env.LIVEKIT_TOKEN;
    return options;
}

// What the subscriber has received, summed over every remote track.
const received = {
    audioFrames: 0,
    crossingsPerFrame: [], // [crossings, samples] of the latest frames
    lastPolarity: 0,
    videoFrames: 0,
    lastVideoFrame: null,
};

function countCrossings(samples) {
    let crossings = 0;
    for (const sample of samples) {
        const polarity = sample > CROSSING_THRESHOLD ? 1 : sample < -CROSSING_THRESHOLD ? -1 : 0;
        if (polarity === 0) continue;
        if (received.lastPolarity !== 0 && polarity !== received.lastPolarity) ++crossings;
        received.lastPolarity = polarity;
    }
    return crossings;
}

async function receiveAudio(track) {
    const stream = new rtc.AudioStream(track, { sampleRate: SAMPLE_RATE, numChannels: 1 });
    for await (const frame of stream) {
        ++received.audioFrames;
        received.crossingsPerFrame.push([countCrossings(frame.data), frame.samplesPerChannel]);
        if (received.crossingsPerFrame.length > FREQUENCY_WINDOW_FRAMES)
            received.crossingsPerFrame.shift();
    }
}

async function receiveVideo(track) {
    for await (const event of new rtc.VideoStream(track)) {
        ++received.videoFrames;
        received.lastVideoFrame = event.frame;
    }
}

function audioFrequency() {
    let crossings = 0;
    let samples = 0;
    for (const [c, s] of received.crossingsPerFrame) {
        crossings += c;
        samples += s;
    }
    return samples === 0 ? 0 : Math.round((crossings / 2) * (SAMPLE_RATE / samples));
}

// Mean colour of the centre 16×16 of the last frame; converted only when asked, as it is costly.
function centreColour() {
    const frame = received.lastVideoFrame;
    if (!frame) return [0, 0, 0];
    let rgba;
    try {
        rgba = frame.convert(rtc.VideoBufferType.RGBA);
    } catch (e) {
        say(`error converting a ${frame.width}x${frame.height} frame: ${e.message ?? e}`);
        return [0, 0, 0];
    }
    const sum = [0, 0, 0];
    const left = Math.max(0, (rgba.width >> 1) - 8);
    const top = Math.max(0, (rgba.height >> 1) - 8);
    let count = 0;
    for (let y = top; y < Math.min(rgba.height, top + 16); ++y) {
        for (let x = left; x < Math.min(rgba.width, left + 16); ++x) {
            const at = (y * rgba.width + x) * 4;
            for (let c = 0; c < 3; ++c) sum[c] += rgba.data[at + c];
            ++count;
        }
    }
    return sum.map((s) => Math.round(s / count));
}

function statsLine() {
    const frame = received.lastVideoFrame;
    const size = frame ? `${frame.width}x${frame.height}` : '0x0';
    return `stats audio-frames=${received.audioFrames} audio-frequency=${audioFrequency()}` +
        ` video-frames=${received.videoFrames} video-size=${size} video-rgb=${centreColour().join(',')}`;
}

async function publishTone(room) {
    const source = new rtc.AudioSource(SAMPLE_RATE, 1, 100);
    const track = rtc.LocalAudioTrack.createAudioTrack('tone', source);
    const options = new rtc.TrackPublishOptions({ source: rtc.TrackSource.SOURCE_MICROPHONE });
    await room.localParticipant.publishTrack(track, options);
    say('published audio');
    (async () => {
        let phase = 0;
        const step = (2 * Math.PI * TONE_HZ) / SAMPLE_RATE;
        while (!stopping) {
            const frame = rtc.AudioFrame.create(SAMPLE_RATE, 1, SAMPLES_PER_FRAME);
            for (let i = 0; i < SAMPLES_PER_FRAME; ++i) {
                frame.data[i] = Math.round(Math.sin(phase) * 16000);
                phase = (phase + step) % (2 * Math.PI);
            }
            // The native source holds 100 ms; capturing waits for room, which paces the loop.
            await source.captureFrame(frame);
        }
    })().catch((e) => { if (!stopping) say(`error audio: ${e.message ?? e}`); });
    return track;
}

async function publishColour(room, [r, g, b], [width, height], codec) {
    const source = new rtc.VideoSource(width, height);
    const track = rtc.LocalVideoTrack.createVideoTrack('colour', source);
    const options = new rtc.TrackPublishOptions({
        source: rtc.TrackSource.SOURCE_CAMERA,
        videoCodec: codec === 'vp9' ? rtc.VideoCodec.VP9 : rtc.VideoCodec.VP8,
    });
    await room.localParticipant.publishTrack(track, options);
    say('published video');
    const pixels = new Uint8Array(width * height * 4);
    for (let i = 0; i < pixels.length; i += 4) pixels.set([r, g, b, 255], i);
    const frame = new rtc.VideoFrame(pixels, width, height, rtc.VideoBufferType.RGBA);
    const timer = setInterval(() => {
        if (!stopping) source.captureFrame(frame, BigInt(Date.now()) * 1000n);
    }, FRAME_INTERVAL_MS);
    return { track, timer };
}

// rtc-node 1.1.0 has no mute call of its own; the FFI beneath it has one.
function setMuted(track, muted) {
    if (!track) {
        say('error nothing published to mute');
        return;
    }
    globalThis._ffiClientInstance.request({
        message: { case: 'localTrackMute', value: { trackHandle: track.ffi_handle.handle, mute: muted } },
    });
}

let stopping = false;

async function leave(room, video) {
    if (stopping) return;
    stopping = true;
    if (video) clearInterval(video.timer);
    try {
        await room.disconnect();
    } catch (e) {
        say(`error leaving: ${e.message ?? e}`);
    }
    process.exit(0);
}

function listen(room) {
    room.on(rtc.RoomEvent.ParticipantConnected, (p) => say(`participant-joined ${p.identity}`));
    room.on(rtc.RoomEvent.ParticipantDisconnected, (p) => say(`participant-left ${p.identity}`));
    room.on(rtc.RoomEvent.TrackSubscribed, (track, publication, participant) => {
        if (track.kind === rtc.TrackKind.KIND_AUDIO) {
            say(`subscribed audio ${participant.identity}`);
            receiveAudio(track).catch((e) => say(`error audio stream: ${e.message ?? e}`));
        } else if (track.kind === rtc.TrackKind.KIND_VIDEO) {
            say(`subscribed video ${participant.identity}`);
            receiveVideo(track).catch((e) => say(`error video stream: ${e.message ?? e}`));
        }
    });
    room.on(rtc.RoomEvent.TrackMuted, (publication, participant) =>
        say(`muted ${publication.kind === rtc.TrackKind.KIND_AUDIO ? 'audio' : 'video'} ${participant.identity}`));
    room.on(rtc.RoomEvent.TrackUnmuted, (publication, participant) =>
        say(`unmuted ${publication.kind === rtc.TrackKind.KIND_AUDIO ? 'audio' : 'video'} ${participant.identity}`));
    room.on(rtc.RoomEvent.Disconnected, (reason) =>
        say(`disconnected ${rtc.DisconnectReason[reason] ?? reason}`));
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    if (!options.url || !options.token) {
        say('error usage: peer.cjs URL TOKEN [--publish-audio] [--publish-video] [--colour R,G,B] [--size WxH] [--video-codec vp8|vp9] [--subscribe]');
        process.exit(2);
    }
    const room = new rtc.Room();
    listen(room);
    try {
        await room.connect(options.url, options.token, { autoSubscribe: options.subscribe, dynacast: false });
    } catch (e) {
        say(`error connect: ${e.message ?? e}`);
        process.exit(1);
    }
    say('connected');
    for (const participant of room.remoteParticipants.values())
        say(`participant-joined ${participant.identity}`);

    let microphone = null;
    let video = null;
    try {
        if (options.publishAudio) microphone = await publishTone(room);
        if (options.publishVideo) video = await publishColour(room, options.colour, options.size, options.videoCodec);
    } catch (e) {
        say(`error publish: ${e.message ?? e}`);
    }

    const commands = readline.createInterface({ input: process.stdin });
    commands.on('line', (line) => {
        const command = line.trim();
        if (command === 'stats') say(statsLine());
        else if (command === 'mute-camera') setMuted(video?.track, true);
        else if (command === 'unmute-camera') setMuted(video?.track, false);
        else if (command === 'mute-microphone') setMuted(microphone, true);
        else if (command === 'unmute-microphone') setMuted(microphone, false);
        else if (command === 'leave') leave(room, video);
        else if (command !== '') say(`error unknown command: ${command}`);
    });
    // The test is gone: leave rather than linger in the room.
    commands.on('close', () => leave(room, video));
}

main().catch((e) => {
    say(`error ${e.stack ?? e}`);
    process.exit(1);
});
