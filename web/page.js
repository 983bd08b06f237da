// The page around the game: it builds the page's parts from their modules
// (the settings, the picture, the sound, the pause, the keys, taps and
// gamepads, the recordings and the end page), wires them to the page's
// elements and to each other, and runs the program from the start cover
// and again from the end page.
//
// The game itself is the WebAssembly module (plix3d.js); it calls the page
// through `calls` below and the page calls it through plix_web_run (one
// run of the program, from start-up to its end: program_run.js),
// plix_web_key (what a keydown means) and plix_web_pad (what a gamepad's
// button presses). A query of ?trace keeps the run's trace in plix.trace,
// for the browser test; ?speed=N runs the game's machine at N percent.
//
// Every run is recorded in memory; its end page offers the recording as
// "Download replay". A replay file, chosen with "Play a replay…" or dropped
// onto the page between runs, opens in the replay viewer (viewer.js).
import { EndPage, FinalScreen } from './end_page.js';
import { pollGamepads } from './gamepads.js';
import { giveKeysBackOnClick, inControl, KeyInput, listenToKeyboard } from './keys.js';
import { offerFullscreen, offerMenu, Picture } from './layout.js';
import { Library, RunStore, summarize } from './library.js';
import { PagePause } from './pause.js';
import { makeClip, runProgram } from './program_run.js';
import { recordingName, RunRecordings, takeReplayFiles } from './replays.js';
import { addressChoices, loadSettings, saveSettings } from './settings.js';
import { shareLink, unpackFragment } from './share.js';
import { PageSound } from './sound.js';
import { listenToTouch } from './touch.js';
import { PageViewer } from './viewer.js';
import { ScreenWakeLock } from './wake_lock.js';

const element = (id) => document.getElementById(id);
const app = element('app');
const stage = element('stage');
const canvas = element('screen');
const cover = element('cover');
const coverText = element('cover-text');
const ended = element('ended');
const endedText = element('ended-text');
const again = element('again');
const replayOpen = element('replay-open');
const menuButton = element('menu');
const controls = {
    sound: element('sound'), volume: element('volume'), laptopKeys: element('laptop-keys'),
};

// What the page shows for the test and for anyone curious.
const plix = {
    state: 'loading',  // loading, cover, running, ended
    paused: false,
    trace: [],
    presents: 0,
    readyAt: 0,        // performance.now() when the module was ready
    runStartedAt: 0,   // when the last run started
    runStartedWall: 0, // the same by the wall clock, Date.now(): the recording's name
    endedAt: 0,
    scale: { x: 1, y: 1, whole: false },  // device pixels per game pixel
    audioKind: 'none',  // worklet, script-processor or none
    samples: 0,         // samples the game has handed to the sound output this run
    wakeLock: false,    // the screen is kept on
    pauses: 0,
    // The last run: { replay: file name or null, status: its exit status as
    // plix3d's, lines: the program's lines about it, agreed: a replay that
    // agreed with its recording to the end }.
    lastRun: null,
    recording: null,    // the last run's recording, a Blob, once it has ended
    recordingName: '',  // the name "Download replay" gives it
};
window.plix = plix;

const choices = addressChoices(location.search);
loadSettings(controls);

const picture = new Picture(stage, canvas, plix);
offerFullscreen(element('fullscreen'));
offerMenu(app, menuButton);

const sound = new PageSound(controls, plix);
function soundChanged() {
    sound.applyGain();
    saveSettings(controls);
}
controls.sound.addEventListener('change', soundChanged);
controls.volume.addEventListener('input', soundChanged);
controls.laptopKeys.addEventListener('change', () => saveSettings(controls));

const pause = new PagePause(plix, {
    cover: element('paused'), sound, wakeLock: new ScreenWakeLock(plix),
});
const keys = new KeyInput(plix, controls.laptopKeys);
const endPage = new EndPage(
    { text: endedText, lines: element('ended-lines'), result: element('ended-result') }, plix);
const recordings = new RunRecordings(element('download'), plix);
let module = null;  // the game's module, once it is ready

// The replay viewer: its keys, buttons and timeline while a replay plays.
// Made before the keyboard is listened to, so that its keys come first.
const viewer = new PageViewer({
    app, stage, canvas, band: element('timeline'), left: element('timeline-left'),
    right: element('timeline-right'), bar: element('timeline-bar'),
    fill: element('timeline-fill'), buttons: element('viewer-buttons'), clip: element('clip'),
}, plix, sound, inControl);
// The replay the viewer shows, for its clips.
let viewedReplay = null;
let clipBytes = null;
// A clip of the span the viewer marked, made in the module and downloaded
// as plix3d-YYYYMMDD-HHMMSS.gif; `plix.viewer.saved` says how it went.
viewer.onClip = (fromTick, toTick) => {
    if (!viewedReplay) return;
    clipBytes = null;
    const status = makeClip(module, viewedReplay, fromTick, toTick);
    const saved = { status, fromTick, toTick, bytes: clipBytes ? clipBytes.length : 0, name: '' };
    if (status === 0 && clipBytes) {
        saved.name = recordingName(new Date(), '.gif');
        const url = URL.createObjectURL(new Blob([clipBytes], { type: 'image/gif' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = saved.name;
        link.click();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    }
    clipBytes = null;
    plix.viewer.saved = saved;
};

// One run of the program; with `replay` ({ name, bytes }), a replay of that file.
function run(replay) {
    ended.hidden = true;
    keys.clear();
    plix.trace = [];
    plix.samples = 0;
    plix.state = 'running';
    plix.runStartedAt = performance.now();
    plix.runStartedWall = Date.now();
    endPage.begin();
    finalScreen.begin();
    recordings.begin();
    replayOpen.disabled = true;
    if (!inControl(document.activeElement)) canvas.focus({ preventScroll: true });
    pause.update();
    viewedReplay = replay || null;
    if (replay) viewer.begin();
    runProgram(module, choices, replay, endPage).then((status) => {
        viewer.end();
        const replayName = replay ? replay.name : null;
        endPage.show(replayName, status);
        recordings.offer(replayName);
        replayOpen.disabled = false;
        plix.state = 'ended';
        plix.endedAt = performance.now();
        pause.update();
        ended.hidden = false;
        again.focus();
        finalScreen.restore(picture);
        keepRun(replay);
    });
}

// The first run, from the start cover (the shared replay, where the page
// was opened by a link to one); or a replay, from the cover or the end page.
function start(replay = sharedReplay) {
    sharedReplay = null;
    sound.open();
    cover.hidden = true;
    run(replay);
}

cover.addEventListener('click', () => {
    if (plix.state === 'cover') start();
});
again.addEventListener('click', () => {
    if (plix.state === 'ended') run();
});
giveKeysBackOnClick(element('panel'));
listenToKeyboard(keys, plix, { sound, start: () => start() });
const touchButtons = document.querySelectorAll('#touch button[data-key]');
listenToTouch({ stage, canvas, menuButton, buttons: touchButtons }, plix, keys, () => start());
pollGamepads(plix, keys, { start: () => start(), playAgain: () => run() });
takeReplayFiles({ dropTarget: window, app, openButtons: [replayOpen, element('replay-again')],
                  fileInput: element('replay-file'), coverText, endedText },
                plix, (replay) => start(replay));

// The library of runs and share links: every run that set up a round is
// kept, with where it got to shown on the end page; a link to a shared
// replay (#replay=…) plays it from the cover, or at once between runs.
const betweenRuns = () => plix.state === 'cover' || plix.state === 'ended';
let sharedReplay = null;  // the replay a link brought, played by the cover
const finalScreen = new FinalScreen();
const linkLine = element('link-line');
const library = new Library(
    { line: element('recordings-line'), list: element('recordings-list') },
    new RunStore(window.indexedDB), {
        open(replay) {
            if (!betweenRuns()) return false;
            start(replay);
            return true;
        },
        share: (replay) => shareLink(replay.bytes, replay.name),
    });
plix.library = library;
function keepRun(replay) {
    const text = replay ? Promise.resolve(new TextDecoder().decode(replay.bytes))
                        : plix.recording ? plix.recording.text() : Promise.resolve('');
    text.then((recording) => {
        endPage.showResult(summarize(recording));
        return library.keep(recording, Boolean(replay),
                            replay ? Date.now() : plix.runStartedWall);
    }).catch((error) => {
        endPage.note('the run could not be kept: ' + error);
    });
}
async function takeLink() {
    if (!location.hash.startsWith('#replay=')) return;
    const link = await unpackFragment(location.hash);
    linkLine.hidden = link === null || !link.problem;
    if (!link || link.problem) {
        linkLine.textContent = link ? link.problem : '';
        return;
    }
    const replay = { name: 'shared.replay', bytes: link.bytes };
    if (plix.state === 'ended') start(replay);
    else sharedReplay = replay;
    plix.sharedReplay = true;
}
window.addEventListener('hashchange', () => {
    if (betweenRuns()) takeLink();
});
const linkTaken = takeLink();

// The calls the game makes.
const calls = {
    now: () => pause.now(),
    sleep: (millis, wakeUp) => pause.sleep(millis, wakeUp),
    keyWait: () => keys.keyWait(),
    audioRate: () => sound.rate(),
    audioPush: (samples) => sound.push(samples),
    present: (rgba) => {
        finalScreen.saw(rgba);
        picture.present(rgba);
    },
    nextKey: () => keys.next(),
    trace: (line) => {
        if (choices.traced) plix.trace.push(line);
    },
    stopped: (message) => endPage.stopped(message),
    note: (line) => endPage.note(line),
    record: (bytes) => recordings.record(bytes),
    clip: (bytes) => {
        clipBytes = bytes;
    },
    // The replay viewer's.
    audioDrop: () => sound.drop(),
    viewerNext: () => viewer.next(),
    viewerMarks: (endTick, rounds, crashes) => viewer.marks(endTick, rounds, crashes),
    viewerView: (view) => viewer.view(view),
};

// Offline: the service worker keeps the page's files.
if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
}

createPlix({ plixPage: calls }).then((instance) => {
    module = instance;
    keys.attach(module);
    plix.readyAt = performance.now();
    plix.state = 'cover';
    coverText.textContent = matchMedia('(pointer: coarse)').matches
        ? 'Tap to start' : 'Click or press a key to start';
    linkTaken.then(() => {
        if (sharedReplay && plix.state === 'cover') {
            coverText.textContent = matchMedia('(pointer: coarse)').matches
                ? 'Tap to play the shared replay' : 'Click or press a key to play the shared replay';
        }
    });
}, (error) => {
    coverText.textContent = 'The game cannot run in this browser: ' + error;
});
