// The page around the game: it builds the page's parts from their modules
// (the settings, the picture, the sound, the pause, the keys, taps and
// gamepads, the recordings and the end page), wires them to the page's
// elements and to each other, and runs the program from the start cover
// and again from the end page. The menu panel (menu.js, with the game's
// menu module) is fetched when it first opens: F1, the ☰ button, a pad's
// Guide button or Start held.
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
import { Picture } from './layout.js';
import { Library, RunStore, summarize } from './library.js';
import { PagePause } from './pause.js';
import { makeClip, runProgram } from './program_run.js';
import { recordingName, RunRecordings, takeReplayFiles } from './replays.js';
import { addressChoices, loadSettings, saveSettings } from './settings.js';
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
const choose = element('choose');
const offerLine = element('offer');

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
    stage: 0,           // 0 where a level can be chosen, 1 in a match, -1 in the viewer
    menuOpen: false,    // the menu panel is open
};
window.plix = plix;

const choices = addressChoices(location.search);
const settings = loadSettings();
plix.settings = settings;

const picture = new Picture(stage, canvas, plix, settings);
const sound = new PageSound(settings, plix);
const pause = new PagePause(plix, {
    cover: element('paused'), sound, wakeLock: new ScreenWakeLock(plix), settings,
});
const keys = new KeyInput(plix, settings);

// A short line over the bottom of the picture, for a few seconds.
let noteTimer = 0;
function tell(text, millis = 6000) {
    offerLine.textContent = text;
    offerLine.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => {
        offerLine.hidden = true;
        laptopOffered = false;
    }, millis);
}

// The laptop keys, offered once a visit when an arrow is pressed in a
// match while they are off: Enter takes them.
let laptopOffered = false;
let laptopOfferMade = false;
const laptopOffer = {
    arrow() {
        if (laptopOfferMade) return;
        laptopOfferMade = true;
        laptopOffered = true;
        tell('No Ins or Del key? Press Enter to turn with ← and → (the laptop keys)', 8000);
    },
    taken(event) {
        if (!laptopOffered || event.key !== 'Enter') return false;
        event.preventDefault();
        settings.laptopKeys = true;
        saveSettings(settings);
        laptopOffered = false;
        tell('Laptop keys on: ← → turn, - = the wall speed (the menu, F1, turns them off)', 4000);
        return true;
    },
};

// The menu panel, fetched when it first opens.
let menuPanel = null;
const loadedPanel = { isOpen: () => false, padButton: () => {} };
function panel() {
    if (!menuPanel) {
        menuPanel = import('./menu.js').then(({ MenuPanel }) => MenuPanel.load({
            dialog: element('menu-panel'), title: element('menu-title'),
            lines: element('menu-lines'), help: element('menu-help'), note: element('menu-note'),
            recordings: element('recordings'), canvas, menuButton, choose, stage,
            fullBar: element('full-bar'), leaveFull: element('leave-full'),
        }, { settings, status: plix, sound, picture, keys, pause, tell }        ).then((made) => {
            loadedPanel.isOpen = () => made.isOpen();
            loadedPanel.padButton = (index) => made.padButton(index);
            return made;
        }));
        menuPanel.catch((error) => tell('The menu cannot open: ' + error));
    }
    return menuPanel;
}
// Opens or closes the menu panel; `pageName` opens it at that page.
function toggleMenu(pageName) {
    if (plix.state === 'loading') return Promise.resolve();
    return panel().then((made) => {
        if (!pageName) made.toggle();
        else if (!made.isOpen()) made.open(pageName);
    });
}
plix.openMenu = (pageName) => toggleMenu(pageName);
menuButton.addEventListener('click', () => toggleMenu());
// F1 is the panel's: the browser's own help never opens.
window.addEventListener('keydown', (event) => {
    if (event.key !== 'F1' || plix.menuOpen) return;
    event.preventDefault();
    toggleMenu();
});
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
    // A run opened from the panel (a recording) plays with the panel closed.
    if (menuPanel) menuPanel.then((made) => made.close(), () => {});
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
    // A replay in the viewer has no title screen and no match of its own.
    plix.stage = replay ? -1 : 0;
    app.classList.remove('in-match');
    replayOpen.disabled = true;
    if (!inControl(document.activeElement)) canvas.focus({ preventScroll: true });
    pause.update();
    viewedReplay = replay || null;
    if (replay) viewer.begin();
    const classicSpeaker = settings.speaker === 'classic';
    runProgram(module, { ...choices, classicSpeaker }, replay, endPage).then((status) => {
        viewer.end();
        const replayName = replay ? replay.name : null;
        endPage.show(replayName, status);
        recordings.offer(replayName);
        replayOpen.disabled = false;
        plix.state = 'ended';
        plix.endedAt = performance.now();
        choose.hidden = true;
        app.classList.remove('in-match');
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
listenToKeyboard(keys, plix, { sound, start: () => start(), offer: laptopOffer });
const touchButtons = document.querySelectorAll('#touch button[data-key]');
listenToTouch({ stage, canvas, menuButton, choose, buttons: touchButtons }, plix, keys,
              () => start());
pollGamepads(plix, keys, {
    start: () => start(), playAgain: () => run(),
    menu: { toggle: () => toggleMenu(), isOpen: () => loadedPanel.isOpen(),
            padButton: (index) => loadedPanel.padButton(index) },
});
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
        // Share links (share.js) are fetched when first made or opened.
        share: (replay) => import('./share.js')
            .then(({ shareLink }) => shareLink(replay.bytes, replay.name)),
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
    const { unpackFragment } = await import('./share.js');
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
    stage: (where) => {
        plix.stage = where;
        app.classList.toggle('in-match', where === 1);
        if (where === 1) choose.hidden = true;
    },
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
        ? 'Tap to start' : 'Click or press a key to start · F1: the menu';
    linkTaken.then(() => {
        if (sharedReplay && plix.state === 'cover') {
            coverText.textContent = matchMedia('(pointer: coarse)').matches
                ? 'Tap to play the shared replay' : 'Click or press a key to play the shared replay';
        }
    });
}, (error) => {
    coverText.textContent = 'The game cannot run in this browser: ' + error;
});
