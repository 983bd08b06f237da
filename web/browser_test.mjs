// The page in a real browser: Debian's chromium driven by playwright-core.
//
// Loads the page, starts it, presses "2" on the title screen and checks the
// arena on the canvas against the screen the headless run draws; checks that
// the sound's samples flow; presses Ins and sees the turn's cue played; waits
// for the round to end and presses Esc in the end-of-round wait, and sees the
// page's end message; starts the program again. Also reports how long the
// page takes to the finished title screen and the game's frame pace in the
// browser against the machine model's on the virtual clock.
//
//   node web/browser_test.mjs PAGE_DIR NODE_HEADLESS_JS
import { spawnSync } from 'node:child_process';
import { readFileSync, mkdtempSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';
import { framePace, kTickMillis, roundOne } from './trace_pace.mjs';

const [pageDir, headlessJs] = process.argv.slice(2);
if (!pageDir || !headlessJs) {
    console.error('usage: node browser_test.mjs PAGE_DIR NODE_HEADLESS_JS');
    process.exit(2);
}
const kWidth = 320;
const kHeight = 200;
const kLeftTurnCue = 'N50N50N50';
const kPalette = [[0, 0, 0], [0, 170, 170], [170, 0, 170], [170, 170, 170]];

let failures = 0;
function check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures += 1;
}

// --- the page, served from its folder on 127.0.0.1 only ---
const server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;

// --- the headless run, for the screen and pace to compare with ---
const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-browser-'));
function headless(args, keys) {
    const keysFile = path.join(scratch, 'keys');
    writeFileSync(keysFile, keys);
    const trace = path.join(scratch, 'trace.jsonl');
    const screen = path.join(scratch, 'screen.png');
    const run = spawnSync('node', [headlessJs, '--headless', '--keys', keysFile, '--trace', trace,
                                   '--screenshot', screen, ...args]);
    if (run.status !== 0) throw new Error('headless run failed: ' + run.stderr);
    return { trace: readFileSync(trace, 'utf8').trim().split('\n').map((l) => JSON.parse(l)),
             png: readFileSync(screen) };
}

// Colour numbers of an 8-bit palette PNG without filtering (the headless
// run's screenshots), row by row.
function paletteIndices(png) {
    let offset = 8;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        if (type === 'IDAT') data.push(png.subarray(offset + 8, offset + 8 + length));
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const indices = new Uint8Array(kWidth * kHeight);
    for (let y = 0; y < kHeight; ++y) {
        if (raw[y * (kWidth + 1)] !== 0) throw new Error('unexpected PNG row filter');
        indices.set(raw.subarray(y * (kWidth + 1) + 1, (y + 1) * (kWidth + 1)), y * kWidth);
    }
    return indices;
}

const executablePath = process.env.PLIX_CHROMIUM || '/usr/bin/chromium';
const browser = await chromium.launch({
    executablePath,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
try {
    const page = await browser.newPage({ viewport: { width: 960, height: 820 } });
    const outside = [];
    page.on('request', (request) => {
        if (!request.url().startsWith(origin) && !request.url().startsWith('data:')) {
            outside.push(request.url());
        }
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));

    await page.goto(origin + '/?trace');
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    check(await page.isVisible('#cover'), 'the start cover shows until the first click');
    await page.click('#cover');
    const traceHas = (predicate, timeout = 20000) => page.waitForFunction(
        (source) => window.plix.trace.some((line) => new Function('e', 'return ' + source)(JSON.parse(line))),
        predicate, { timeout, polling: 20 });
    await traceHas("e.ev === 'play' && e.s === 'O0T255L64MSMBN0'");
    const timing = await page.evaluate(() => ({
        ready: plix.readyAt, started: plix.runStartedAt,
        title: JSON.parse(plix.trace.find((l) => l.includes('"play"'))).ms,
        audio: plix.audioKind,
    }));

    // Level 2, Average with sound: the title's countdown takes the key.
    await page.keyboard.press('2');
    await traceHas("e.ev === 'round'");
    // The arena is drawn after its round event: wait for the round's first
    // frame tone, then for the next present of the screen.
    await page.waitForFunction(() => {
        const from = plix.trace.findIndex((l) => l.includes('"ev":"round"'));
        return plix.trace.slice(from).some((l) => /"s":"N\d+"/.test(l));
    }, null, { polling: 5 });
    const presented = await page.evaluate(() => plix.presents);
    await page.waitForFunction((count) => plix.presents > count, presented, { polling: 5 });
    const shown = await page.evaluate(({ width, height, palette }) => {
        const canvas = document.getElementById('screen');
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const bw = canvas.width / width;
        const bh = canvas.height / height;
        const indices = [];
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const at = ((y * bh + (bh >> 1)) * canvas.width + x * bw + (bw >> 1)) * 4;
                indices.push(palette.findIndex((c) => c[0] === pixels[at] && c[1] === pixels[at + 1] &&
                                                      c[2] === pixels[at + 2]));
            }
        }
        return indices;
    }, { width: kWidth, height: kHeight, palette: kPalette });
    // The same moment headless: the key read at the first pass, the screen
    // right after round 1's first frame tone.
    const reference = paletteIndices(headless(['--pacing', 'queue', '--stop-after-plays', '3'], '0 2\n').png);
    let differing = 0;
    let whites = 0;
    let whitesShown = 0;
    for (let i = 0; i < reference.length; ++i) {
        if (shown[i] !== reference[i]) differing += 1;
        if (reference[i] === 3) {
            whites += 1;
            if (shown[i] === 3) whitesShown += 1;
        }
    }
    // The racers have moved on a little since; their walls are all that may differ.
    check(differing / reference.length < 0.03,
          `the arena on the canvas is the headless run's (${differing} of ${reference.length} pixels differ)`);
    check(whites > 1000 && whitesShown / whites > 0.95,
          `the rim, panel and outlines are where the game puts them (${whitesShown} of ${whites})`);

    // The sound: the note player's samples reach the output as real time passes.
    const sound = await page.evaluate(() => ({ kind: plix.audioKind, samples: plix.samples,
                                               millis: performance.now() - plix.runStartedAt }));
    const expected = sound.millis * 48;
    check(sound.kind !== 'none' && Math.abs(sound.samples - expected) < expected * 0.05 + 4800,
          `the sound plays through Web Audio (${sound.kind}: ${sound.samples} samples ` +
          `in ${sound.millis.toFixed(0)} ms)`);

    // Ins: the player racer turns left, with the turn's cue.
    const playsBefore = await page.evaluate(() => plix.trace.length);
    await page.keyboard.press('Insert');
    await page.waitForFunction((from) => plix.trace.slice(from).some((l) => l.includes('"s":"N50N50N50"')),
                               playsBefore, { timeout: 10000, polling: 20 });
    check(true, `Ins turns the player racer (the "${kLeftTurnCue}" cue is played)`);

    // The round ends with a crash; Esc in the end-of-round wait ends the program.
    await traceHas("e.ev === 'crash'", 60000);
    let endedShown = false;
    for (let attempt = 0; attempt < 20 && !endedShown; ++attempt) {
        await page.waitForTimeout(300);
        await page.keyboard.press('Escape');
        endedShown = await page.waitForSelector('#ended:not([hidden])', { timeout: 700 })
            .then(() => true, () => false);
    }
    check(endedShown, 'Esc in the wait ends the program and the page says so');
    const endText = await page.textContent('#ended-text');
    check(endText.includes('The game has ended'), `the end message reads "${endText}"`);
    const trace = await page.evaluate(() => plix.trace.map((l) => JSON.parse(l)));
    check(trace[trace.length - 1].ev === 'end', 'the trace ends with the program\'s end');

    // Play again: a new run from start-up, which takes keys as the first did.
    await page.click('#again');
    await traceHas("e.ev === 'play' && e.s === 'O0T255L64MSMBN0'");
    await page.keyboard.press('1');
    await traceHas("e.ev === 'round' && e.level === 49");
    check(true, 'the page starts the program again, and "1" chooses Beginners');
    check(outside.length === 0, 'nothing is fetched from outside the page\'s own files' +
          (outside.length ? ': ' + outside.join(' ') : ''));
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));

    // Figures.
    const browserPace = framePace(roundOne(trace), (e) => e.ms);
    const model = headless(['--pacing', 'machine', '--stop-after-plays', '400'], '0 2\n').trace;
    const modelPace = framePace(roundOne(model), (e) => e.tick * kTickMillis);
    console.log(`page load to module ready: ${timing.ready.toFixed(0)} ms`);
    console.log(`run start to finished title screen: ${timing.title} ms ` +
                `(page load to title with an immediate click: ${(timing.started + timing.title).toFixed(0)} ms)`);
    console.log(`sound output: ${timing.audio}`);
    console.log(`frame pace, Average round 1: browser ${browserPace.toFixed(1)} frames/s, ` +
                `machine model ${modelPace.toFixed(1)} frames/s, ratio ${(browserPace / modelPace).toFixed(3)}`);
    check(browserPace / modelPace > 0.8 && browserPace / modelPace < 1.25,
          'the browser keeps the machine model\'s pace');
} finally {
    await browser.close();
    server.close();
    rmSync(scratch, { recursive: true, force: true });
}
console.log(failures === 0 ? 'browser test passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
