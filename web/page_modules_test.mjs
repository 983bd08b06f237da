// The page's modules under node, without a browser or the game's module:
// the picture's size, the choices of the page's address, the end page's
// words, a run's replay in the module's memory and the module failing,
// replay files that cannot be read, and keys before the module is ready.
//
//   node web/page_modules_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { endWords } from './end_page.js';
import { KeyInput } from './keys.js';
import { pictureSize } from './layout.js';
import { runProgram } from './program_run.js';
import { recordingName, takeReplayFiles } from './replays.js';
import { fromValues, toLines } from './menu.js';
import { addressChoices, readSettings } from './settings.js';

test('the picture: whole blocks of about 1.2 : 1 where they fill 80 %, else the widest 4:3', () => {
    const kCases = [
        // area (device px)      size                    per game pixel
        [[1600, 1400], { width: 1600, height: 1200, x: 5, y: 6, whole: true }],
        [[1170, 1000], { width: 960, height: 800, x: 3, y: 4, whole: true }],
        [[1280, 1000], { width: 1280, height: 1000, x: 4, y: 5, whole: true }],
        // 3 x 4 blocks would be 960 of 1270 across, under 80 %.
        [[1270, 2000], { width: 1270, height: 952, x: 1270 / 320, y: 952 / 200, whole: false }],
        // Too low for any block of 3 x 4 or more: the height sets the size.
        [[2000, 600], { width: 800, height: 600, x: 2.5, y: 3, whole: false }],
        [[320, 240], { width: 320, height: 240, x: 1, y: 1.2, whole: false }],
        [[0, 0], { width: 1, height: 1, x: 1 / 320, y: 1 / 200, whole: false }],
    ];
    for (const [[width, height], expected] of kCases) {
        assert.deepEqual(pictureSize(width, height), expected, `${width} x ${height}`);
    }
});

test('whole pixels chosen: the largest whole blocks that fit, borders around, as the window\'s', () => {
    const kCases = [
        // 1280 x 800 would be 1066 x 800 of uneven stripes.
        [[1280, 800], { width: 960, height: 800, x: 3, y: 4, whole: true }],
        [[1280, 709], { width: 640, height: 400, x: 2, y: 2, whole: true }],
        [[1270, 2000], { width: 960, height: 800, x: 3, y: 4, whole: true }],
        [[320, 240], { width: 320, height: 200, x: 1, y: 1, whole: true }],
        // Smaller than the screen: no whole block fits, the widest picture does.
        [[300, 200], { width: 266, height: 200, x: 266 / 320, y: 1, whole: false }],
    ];
    for (const [[width, height], expected] of kCases) {
        assert.deepEqual(pictureSize(width, height, true), expected, `${width} x ${height}`);
    }
});

test('the remembered settings: each damaged field falls back alone, with one warning', () => {
    const warnings = [];
    const console = { warn: (line) => warnings.push(line) };
    // Today's settings carry over, and fields a later page adds are new fields.
    assert.deepEqual(readSettings('{"sound":false,"volume":95,"laptopKeys":true}', console), {
        sound: false, volume: 95, laptopKeys: true, speaker: 'clean', wholePixels: false,
        pauseOnFocusLoss: true, keys: [], pad: [], menuOpened: false,
    });
    assert.deepEqual(warnings, []);
    const read = readSettings('{"sound":"loud","volume":140,"laptopKeys":true,"keys":["z=Ins",3],' +
                              '"pad":["east=F9"],"speaker":"classic","later":1}', console);
    assert.deepEqual([read.sound, read.volume, read.laptopKeys, read.keys, read.pad, read.speaker],
                     [true, 100, true, [], ['east=F9'], 'classic']);
    assert.equal(warnings.length, 3);
    assert.match(warnings[0], /plix3d\.settings: sound is damaged \("loud"\)/);
    assert.match(warnings[2], /keys is damaged/);
    warnings.length = 0;
    assert.equal(readSettings('{oops', console).volume, 100);
    assert.equal(readSettings('[1]', console).sound, true);
    assert.equal(readSettings(null, console).sound, true);
    assert.equal(warnings.length, 2);
});

test('the settings go to the menu module as lines and come back by their kind', () => {
    const settings = readSettings('{"sound":false,"volume":60,"keys":["z=Ins","==F10"]}', { warn() {} });
    assert.equal(toLines(settings, true), 'volume=0\nlaptopKeys=no\nspeaker=clean\nwholePixels=no\n' +
                 'pauseOnFocusLoss=yes\nkeys=z=Ins\nkeys===F10\nfullscreen=yes');
    assert.equal(fromValues(false, ['yes']), true);
    assert.equal(fromValues(100, ['90']), 90);
    assert.equal(fromValues('clean', ['classic']), 'classic');
    assert.deepEqual(fromValues([], ['Up=Ins']), ['Up=Ins']);
});

test('the address: ?trace, and ?speed within plix3d\'s 1 to 1000 percent', () => {
    const kCases = [
        ['', { traced: false, speed: 100 }],
        ['?trace', { traced: true, speed: 100 }],
        ['?trace&speed=250', { traced: true, speed: 250 }],
        ['?speed=1', { traced: false, speed: 1 }],
        ['?speed=-5', { traced: false, speed: 1 }],
        ['?speed=abc', { traced: false, speed: 100 }],
        ['?speed=0', { traced: false, speed: 100 }],
        ['?speed=5000', { traced: false, speed: 1000 }],
        // Past a 32-bit int, which the module's call would have wrapped.
        ['?speed=4294967295', { traced: false, speed: 1000 }],
    ];
    for (const [search, expected] of kCases) {
        assert.deepEqual(addressChoices(search), expected, search);
    }
});

test('the end page says how a run ended, and when a replay agreed with its recording', () => {
    const kAgreed = 'The replay agreed with its recording to the end.';
    const kCases = [
        // replay, status, fatal stop, lines -> text, lines shown, agreed
        [[null, 0, null, []], ['The game has ended.', [], false]],
        [[null, 1, 'Error 7', []], ['The program stopped: Error 7', [], false]],
        [[null, 1, null, ['the page\'s machine failed: x']],
         ['The program stopped.', ['the page\'s machine failed: x'], false]],
        [['a.replay', 0, null, []], ['The replay has ended.', [kAgreed], true]],
        [['a.replay', 1, 'Error 7', []], ['The program stopped: Error 7', [kAgreed], true]],
        [['a.replay', 0, null, ['Esc ended the replay']],
         ['The replay has ended.', ['Esc ended the replay'], false]],
        [['a.replay', 2, null, ['a.replay:1: bad']],
         ['The replay cannot be played.', ['a.replay:1: bad'], false]],
        [['a.replay', 4, null, ['differs']],
         ['The replay differed from its recording (exit status 4).', ['differs'], false]],
    ];
    for (const [[replay, status, stoppedWith, lines], [text, shown, agreed]] of kCases) {
        const given = lines.slice();
        assert.deepEqual(endWords(replay, status, stoppedWith, lines),
                         { text, lines: shown, agreed }, `${replay} ${status} ${stoppedWith}`);
        assert.deepEqual(lines, given, 'the run\'s own lines are left as they were');
    }
});

test('a recording is named by the local time its run started', () => {
    assert.equal(recordingName(new Date(2024, 0, 5, 3, 4, 9)), 'plix3d-20240105-030409.replay');
    assert.equal(recordingName(new Date(1999, 11, 31, 23, 59, 58)), 'plix3d-19991231-235958.replay');
});

// The game's module as a run sees it: a small memory whose allocator may
// run out after `allocations` blocks, and plix_web_run answering `answer`.
function fakeModule({ allocations = Infinity, answer = () => Promise.resolve(0) } = {}) {
    const module = {
        HEAPU8: new Uint8Array(4096),
        next: 64,
        live: new Set(),
        calls: [],
        _malloc(size) {
            if (allocations-- <= 0) return 0;
            const at = module.next;
            module.next += size;
            module.live.add(at);
            return at;
        },
        _free(at) {
            assert.ok(module.live.delete(at), `free of ${at}, not allocated`);
        },
        lengthBytesUTF8: (text) => new TextEncoder().encode(text).length,
        stringToUTF8(text, at, most) {
            const bytes = new TextEncoder().encode(text);
            assert.ok(bytes.length < most);
            module.HEAPU8.set(bytes, at);
            module.HEAPU8[at + bytes.length] = 0;
        },
        ccall(name, returns, types, args, options) {
            module.calls.push({ name, args, async: options.async });
            return answer(args);
        },
    };
    return module;
}
function collectNotes() {
    const lines = [];
    return { lines, note: (line) => lines.push(line) };
}
const kChoices = { speed: 150, traced: true };
const bytesOf = (text) => new TextEncoder().encode(text);

test('a replay run finds the file in the module\'s memory, freed once the run has ended', async () => {
    let finish;
    const module = fakeModule({ answer: () => new Promise((resolve) => (finish = resolve)) });
    const notes = collectNotes();
    const replay = { name: 'ü.replay', bytes: bytesOf('plix3d-replay 1\n') };
    const running = runProgram(module, kChoices, replay, notes);
    assert.equal(module.calls.length, 1);
    const [speed, volume, traced, text, length, name] = module.calls[0].args;
    assert.deepEqual([module.calls[0].name, speed, volume, traced, length],
                     ['plix_web_run', 150, 100, 1, 16]);
    assert.ok(module.calls[0].async);
    const textAt = (from, to) => new TextDecoder().decode(module.HEAPU8.subarray(from, to));
    assert.equal(textAt(text, text + length), 'plix3d-replay 1\n');
    assert.equal(textAt(name, module.HEAPU8.indexOf(0, name)), 'ü.replay');
    assert.equal(module.live.size, 2, 'the file stays while the run sleeps');
    finish(4);
    assert.equal(await running, 4);
    assert.equal(module.live.size, 0);
    assert.deepEqual(notes.lines, []);

    const played = fakeModule();
    assert.equal(await runProgram(played, { speed: 100, traced: false }, undefined, notes), 0);
    assert.deepEqual(played.calls[0].args, [100, 100, 0, 0, 0, 0, 0]);
    assert.equal(played.live.size, 0);
});

test('a replay the module has no memory for is refused without a run, nothing left held', async () => {
    // No room for the file; room for the file but not for its name.
    for (const allocations of [0, 1]) {
        const module = fakeModule({ allocations });
        const notes = collectNotes();
        const replay = { name: 'big.replay', bytes: bytesOf('x'.repeat(100)) };
        const status = await runProgram(module, kChoices, replay, notes);
        assert.equal(status, 2, `${allocations} allocations`);
        assert.deepEqual(module.calls, [], 'the module is not run');
        assert.equal(module.live.size, 0, 'what was allocated is freed');
        assert.deepEqual(notes.lines, ['recording: no memory to hold "big.replay" (100 bytes)']);
    }
});

test('a module that fails ends the run as a failure of the page\'s machine, with the reason', async () => {
    const kFailures = [
        ['during the run', () => Promise.reject(new Error('unreachable'))],
        ['before its first sleep', () => {
            throw new Error('unreachable');
        }],
    ];
    for (const [when, answer] of kFailures) {
        const notes = collectNotes();
        const status = await runProgram(fakeModule({ answer }), kChoices, null, notes);
        assert.equal(status, 1, when);
        assert.deepEqual(notes.lines, ['the page\'s machine failed: Error: unreachable'], when);
    }
});

// An element as takeReplayFiles uses one: its listeners, its text and class.
function fakeElement() {
    const element = {
        listeners: {},
        textContent: '',
        classList: { toggle() {}, remove() {} },
        addEventListener(type, listener) {
            element.listeners[type] = listener;
        },
    };
    return element;
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('a replay file chosen between runs is played; one unread is said where the player looks', async () => {
    const unreadable = {
        name: 'gone.replay',
        slice: () => ({ arrayBuffer: () => Promise.reject(new Error('the file went away')) }),
    };
    const kCases = [
        // state, file -> what is played, cover text, end text
        ['cover', new File(['abc'], 'a.replay'), [{ name: 'a.replay', text: 'abc' }], '', ''],
        ['ended', new File(['abc'], 'a.replay'), [{ name: 'a.replay', text: 'abc' }], '', ''],
        ['running', new File(['abc'], 'a.replay'), [], '', ''],
        ['cover', unreadable, [], 'The replay file cannot be read: Error: the file went away', ''],
        ['ended', unreadable, [], '', 'The replay file cannot be read: Error: the file went away'],
    ];
    for (const [state, file, expected, coverSays, endSays] of kCases) {
        const page = {
            dropTarget: fakeElement(), app: fakeElement(), openButtons: [], fileInput: fakeElement(),
            coverText: fakeElement(), endedText: fakeElement(),
        };
        const played = [];
        takeReplayFiles(page, { state }, (replay) => played.push(
            { name: replay.name, text: new TextDecoder().decode(replay.bytes) }));
        page.fileInput.files = [file];
        page.fileInput.listeners.change();
        await settle();
        const what = `${file.name} on ${state}`;
        assert.deepEqual(played, expected, what);
        assert.equal(page.coverText.textContent, coverSays, what);
        assert.equal(page.endedText.textContent, endSays, what);
        assert.equal(page.fileInput.value, '', 'the file input is cleared for the next choice');
    }
});

test('keys pressed before the game\'s module is ready mean nothing, and raise nothing', () => {
    const keys = new KeyInput({ state: 'running' }, { laptopKeys: false, keys: [], pad: [] });
    assert.equal(keys.encodeKey('2', 0), -1);
    assert.equal(keys.encodePadButton(9), -1);
    keys.pressKey('Insert');
    assert.equal(keys.next(), -1);
    assert.equal(keys.ready(), false);
});
