// Recordings between the page and plix3d, in Debian's chromium driven by
// playwright-core:
// - games played on the page with keys are offered as "Download replay",
//   and the downloaded recording replays with plix3d --headless --replay
//   (natively and as WebAssembly under node) to its end with no difference;
// - recordings plix3d makes of golden key scripts, chosen with the file
//   picker, play in the page's replay viewer to their end with no
//   difference, the game's keys ignored, and Esc leaves the viewer there
//   or before it;
// - a file that is no recording, dropped onto the page, and a recording
//   edited so that the game plays differently, end with the very line
//   plix3d gives (status 2 and 4).
//
//   node web/replay_test.mjs PAGE_DIR PLIX3D NODE_HEADLESS_JS
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';

const [pageDir, plix3d, headlessJs] = process.argv.slice(2);
if (!pageDir || !plix3d || !headlessJs) {
    console.error('usage: node replay_test.mjs PAGE_DIR PLIX3D NODE_HEADLESS_JS');
    process.exit(2);
}
const kCases = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'golden',
                         'cases');
// Longest a replay on the page may take at the game's own pace.
const kReplayMillis = 60000;

let failures = 0;
function check(ok, what, detail = '') {
    console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n     ' + detail));
    if (!ok) failures += 1;
}

const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-replay-'));
const server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: 960, height: 820 },
                                           acceptDownloads: true });

// plix3d (or its WebAssembly build under node) with `args`: its status and lines.
function native(args, { wasm = false } = {}) {
    const run = wasm ? spawnSync('node', [headlessJs, ...args], { encoding: 'utf8' })
                     : spawnSync(plix3d, args, { encoding: 'utf8' });
    return { status: run.status, stderr: run.stderr };
}

async function openPage() {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + '/?trace');
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    return { page, errors };
}
const traceHas = (page, text, timeout = 20000) => page.waitForFunction(
    (text) => plix.trace.some((line) => line.includes(text)), text, { timeout, polling: 20 });
const ended = (page, timeout = kReplayMillis) => page.waitForFunction(
    () => plix.state === 'ended', null, { timeout, polling: 50 }).then(() => true, () => false);
const lastRun = (page) => page.evaluate(() => plix.lastRun);

// --- games played on the page, replayed by plix3d ---
// Each: the keys of a short game, the word of its end line, and keys its
// recording must show read.
const kPlays = [
    {
        name: 'Average with sound, a turn each way, Esc in the end-of-round wait',
        ending: 'ended',
        read: ['2', 'Ins', 'Del', 'Esc'],
        async play(page) {
            await page.keyboard.press('2');
            await traceHas(page, '"ev":"round"');
            await page.waitForTimeout(1200);
            await page.keyboard.press('Insert');
            await page.waitForTimeout(400);
            await page.keyboard.press('Delete');
            // Esc is read once the round has ended.
            for (let i = 0; i < 40 && (await page.evaluate(() => plix.state)) === 'running'; ++i) {
                await page.keyboard.press('Escape');
                await page.waitForTimeout(500);
            }
        },
    },
    {
        // The break is taken by the demo's next tone: the break ending.
        name: 'no key, Ctrl+Break during the demo',
        ending: 'fatal',
        read: [],
        async play(page) {
            await page.click('#cover');
            await traceHas(page, '"ev":"round"');
            await page.waitForTimeout(1500);
            await page.keyboard.press('Control+Pause');
        },
    },
];

for (const play of kPlays) {
    const { page, errors } = await openPage();
    await play.play(page);
    const done = await ended(page, 30000);
    check(done, `${play.name}: the game ends on the page`);
    if (!done) {
        await page.close();
        continue;
    }
    const offered = await page.isVisible('#download');
    check(offered, `${play.name}: the end page offers "Download replay"`);
    if (!offered) {
        await page.close();
        continue;
    }
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const name = download.suggestedFilename();
    check(/^plix3d-\d{8}-\d{6}\.replay$/.test(name), `${play.name}: the download is named ${name}`);
    const file = path.join(scratch, name);
    await download.saveAs(file);
    const lines = readFileSync(file, 'utf8').trim().split('\n');
    const end = lines.find((line) => line.startsWith('end '));
    check(lines[0] === 'plix3d-replay 1' && lines.some((l) => l.startsWith('start host=page')) &&
              end !== undefined && end.split(' ')[1] === play.ending,
          `${play.name}: a whole recording of the page's run, ending "${play.ending}" ` +
              `(${readFileSync(file).length} bytes)`,
          lines.slice(0, 3).join(' | ') + ' ... ' + end);
    const keysRead = lines.filter((l) => l.startsWith('key ')).map((l) => l.split(' ')[2]);
    check(play.read.every((key) => keysRead.includes(key)),
          `${play.name}: the recording has the keys read (${play.read.join(' ') || 'none'})`,
          'read: ' + keysRead.join(' '));
    for (const wasm of [false, true]) {
        const replay = native(['--headless', '--replay', file], { wasm });
        const expected = play.ending === 'fatal' ? 1 : 0;
        const lines = replay.stderr.split('\n').filter((l) => l.startsWith('plix3d: '));
        check(replay.status === expected && lines.length === 0,
              `${play.name}: plix3d${wasm ? ' (WebAssembly)' : ''} --headless --replay reaches ` +
                  `the same end (status ${expected})`,
              `status ${replay.status}: ${replay.stderr}`);
    }
    check(errors.length === 0, `${play.name}: no script errors`, errors.join('; '));
    await page.close();
}

// --- recordings plix3d made, played on the page ---
function goldenArgs(name) {
    const text = readFileSync(path.join(kCases, name, 'args'), 'utf8');
    return text.split(/\s+/).filter((word) => word !== '');
}
function recordGolden(name) {
    const file = path.join(scratch, name + '.replay');
    const run = native(['--headless', ...goldenArgs(name), '--keys',
                        path.join(kCases, name, 'keys'), '--record', file]);
    if (run.status !== 0 && run.status !== 1) throw new Error(`recording ${name}: ${run.stderr}`);
    return file;
}
// Plays `file` in the viewer; once it holds at the recording's end (or
// once `during` is done, with `leaveAtEnd` false) Esc leaves it.
async function replayOnPage(file, { during, leaveAtEnd = true } = {}) {
    const { page, errors } = await openPage();
    await page.setInputFiles('#replay-file', file);
    await page.waitForFunction(() => plix.state !== 'cover', null, { timeout: 5000 });
    if (during) await during(page);
    if (leaveAtEnd) {
        await page.waitForFunction(() => plix.state === 'ended' ||
                                         (plix.viewer.view && plix.viewer.view.atEnd),
                                   null, { timeout: kReplayMillis, polling: 50 }).catch(() => {});
    }
    if (await page.evaluate(() => plix.state === 'running')) await page.keyboard.press('Escape');
    const done = await ended(page);
    const run = done ? await lastRun(page) : null;
    const shown = done ? await page.textContent('#ended') : '';
    const offered = done ? await page.isVisible('#download') : false;
    await page.close();
    return { done, run, shown, offered, errors };
}

// Each: a golden case, its exit status, and keys pressed during its replay.
const kRecordings = [
    { golden: 'esc-in-countdown', status: 0 },
    {
        golden: 'break-during-play-wait', status: 1,
        // The game's keys do nothing to a replay.
        async during(page) {
            await page.waitForTimeout(1500);
            for (const key of ['2', 'Insert', 'Control+Pause', 'Delete', 'F10']) {
                await page.keyboard.press(key);
                await page.waitForTimeout(200);
            }
        },
    },
];
for (const recording of kRecordings) {
    const file = recordGolden(recording.golden);
    const result = await replayOnPage(file, recording);
    const what = `plix3d's recording of ${recording.golden} on the page`;
    check(result.done, `${what}: plays to its end`);
    if (!result.done) continue;
    check(result.run.status === recording.status && result.run.agreed &&
              result.shown.includes('The replay agreed with its recording to the end.'),
          `${what}: no difference, and the page says so (status ${recording.status})`,
          JSON.stringify(result.run) + ' ' + result.shown);
    check(!result.offered, `${what}: a replay offers no recording of its own`);
    check(result.errors.length === 0, `${what}: no script errors`, result.errors.join('; '));
}

// Esc before the end leaves the viewer, as in the window, saying where.
{
    const file = recordGolden('break-during-play-wait');
    const result = await replayOnPage(file, {
        leaveAtEnd: false,
        async during(page) {
            await page.waitForTimeout(800);
        },
    });
    check(result.done && result.run.status === 0 && !result.run.agreed &&
              result.run.lines.length === 1 &&
              /^Esc ended the replay at \d\d:\d\d of \d\d:\d\d$/.test(result.run.lines[0]),
          'Esc ends a replay on the page, and the page says where', JSON.stringify(result.run));
}

// --- files that cannot be replayed, or that play differently ---
async function dropOnPage(name, text) {
    const { page, errors } = await openPage();
    await page.evaluate(({ name, text }) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([text], name, { type: 'text/plain' }));
        window.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, cancelable: true }));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
    }, { name, text });
    const done = await ended(page);
    const run = done ? await lastRun(page) : null;
    const shown = done ? await page.textContent('#ended') : '';
    await page.close();
    return { done, run, shown, errors };
}
// The line plix3d gives for the file, without its "plix3d: ".
function nativeLine(file) {
    const run = native(['--headless', '--replay', file]);
    const lines = run.stderr.split('\n').filter((l) => l.startsWith('plix3d: '));
    return { status: run.status, line: lines.length > 0 ? lines[lines.length - 1].slice(8) : '' };
}

const countdown = readFileSync(recordGolden('esc-in-countdown'), 'utf8');
const demo = readFileSync(recordGolden('break-during-play-wait'), 'utf8');
// A round checkpoint's seed changed: the replay sets up that round otherwise.
const otherSeed = demo.replace(/^round (\d+) (\d+) (\d+) (\d+)/m,
                               (all, round, level, wall, seed) =>
                                   `round ${round} ${level} ${wall} ${Number(seed) + 1}`);
const kBadFiles = [
    { name: 'garbage.replay', text: 'not a recording\n', status: 2 },
    { name: 'empty.replay', text: '', status: 2 },
    { name: 'binary.replay', text: '\u0000\u0001\u00ff plix3d-replay 1\n', status: 2 },
    { name: 'cut.replay', text: countdown.slice(0, countdown.indexOf('\n') + 4), status: 2 },
    { name: 'other-seed.replay', text: otherSeed, status: 4 },
];
for (const bad of kBadFiles) {
    const file = path.join(scratch, bad.name);
    writeFileSync(file, bad.text);
    const expected = nativeLine(file);
    // plix3d names the file by the path it was given; the page by its name.
    const want = expected.line.replace(file, bad.name);
    const result = await dropOnPage(bad.name, bad.text);
    check(expected.status === bad.status && result.done && result.run.status === bad.status &&
              result.run.lines.length === 1 && result.run.lines[0] === want &&
              result.shown.includes(want),
          `${bad.name} dropped onto the page: status ${bad.status} and plix3d's line "${want}"`,
          `plix3d ${expected.status}; page ${JSON.stringify(result.run)}`);
    check(result.errors.length === 0, `${bad.name}: no script errors`, result.errors.join('; '));
}

await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? 'all replay checks passed' : `${failures} replay check(s) failed`);
process.exit(failures === 0 ? 0 : 1);
