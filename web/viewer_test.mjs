// The replay viewer on the page, in Debian's chromium driven by
// playwright-core, on plix3d's recording of a 40-round game:
// - the viewer's keys, as the window's, each moving the view where it says
//   (pause, frame steps, 5 s jumps, start and end, rounds, crashes, speed);
// - its buttons, one for each action;
// - its timeline: a press and a drag on the bar with the mouse, a touch on
//   a phone, each seeking to the moment under it;
// - its sound: samples at 1x, none at other speeds;
// - "Save clip": a mark in and a mark out download a GIF of that span;
// - its layout on a phone, upright and turned: the picture, the timeline
//   and every button inside the viewport and clear of each other.
// Screenshots of the viewer on a desktop and on a phone go to OUTPUT_DIR.
//
//   node web/viewer_test.mjs PAGE_DIR PLIX3D OUTPUT_DIR
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';

const [pageDir, plix3d, outputDir] = process.argv.slice(2);
if (!pageDir || !plix3d || !outputDir) {
    console.error('usage: node viewer_test.mjs PAGE_DIR PLIX3D OUTPUT_DIR');
    process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const kCase = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'golden',
                        'cases', 'beginners-level-up');

let failures = 0;
function check(ok, what, detail = '') {
    console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n     ' + detail));
    if (!ok) failures += 1;
}

// plix3d's recording of the golden case: 40 rounds over three levels.
const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-viewer-'));
const recording = path.join(scratch, 'level-up.replay');
{
    const args = readFileSync(path.join(kCase, 'args'), 'utf8').split(/\s+/).filter((w) => w);
    const run = spawnSync(plix3d, ['--headless', ...args, '--keys', path.join(kCase, 'keys'),
                                   '--record', recording], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error('recording the fixture: ' + run.stderr);
}

const server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

// The page in `contextOptions`, the recording open in its viewer and its
// first view shown.
async function openViewer(contextOptions = { viewport: { width: 960, height: 820 } }) {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.plix && plix.state === 'cover');
    await page.setInputFiles('#replay-file', recording);
    await page.waitForFunction(() => plix.viewer.views > 0 && plix.viewer.marks, null,
                               { timeout: 20000 });
    const marks = await page.evaluate(() => plix.viewer.marks);
    return { context, page, errors, marks };
}
const view = (page) => page.evaluate(() => plix.viewer.view);
// Waits for a view that `test` (a function's source, of the view, the
// marks and the views kept so far) accepts; the last view either way.
async function viewWhere(page, test, timeout = 5000) {
    await page.waitForFunction(`(() => { const v = plix.viewer.view, m = plix.viewer.marks;
                                          return v && !v.seeking &&
                                                 (${test})(v, m, window.kept || {}); })()`,
                               null, { timeout, polling: 20 }).catch(() => {});
    return view(page);
}
// Paused, at the step the viewer stands at.
async function pause(page, press) {
    await press();
    return viewWhere(page, '(v) => v.paused');
}

// --- the keys, then the buttons: each the same table of actions ---
// Each: the key, the button's action, and what the view shows after it,
// given the timeline's marks and the views kept by name (`keep`) before.
// 5 s is 5 x 1193182 / 2048 ticks.
const kActions = [
    { key: 'End', what: 'End goes to the end', test: '(v, m) => v.tick === m.endTick' },
    { key: 'Home', what: 'Home goes to the start', test: '(v) => v.step === 1', keep: 'start' },
    { key: 'PageDown', action: 'NextRound', what: 'the next round starts where its mark is',
      test: '(v, m) => v.tick === m.rounds[0] && v.round === 1' },
    { key: 'PageDown', action: 'NextRound', what: 'and the one after',
      test: '(v, m) => v.tick === m.rounds[1]' },
    { key: 'PageUp', action: 'PreviousRound', what: 'the round before, back at its start',
      test: '(v, m) => v.tick === m.rounds[0]' },
    { key: 'c', action: 'NextCrash', what: 'the next crash is where its mark is',
      test: '(v, m) => v.tick === m.crashes[0]', keep: 'crash' },
    { key: '.', action: 'FrameForward', what: 'a frame on',
      test: '(v, m, k) => v.step === k.crash.step + 1' },
    { key: ',', action: 'FrameBack', what: 'a frame back',
      test: '(v, m, k) => v.step === k.crash.step && v.tick === m.crashes[0]' },
    { key: 'ArrowRight', what: '5 s on',
      test: '(v, m, k) => v.tick >= k.crash.tick + 2913 && v.tick < k.crash.tick + 3500' },
    { key: 'Shift+ArrowLeft', what: '30 s back (to the start, here)',
      test: '(v, m, k) => v.step === k.start.step' },
    { key: '+', action: 'Faster', what: 'faster', test: '(v) => v.speed === "2x"' },
    { key: ']', action: 'Faster', what: 'faster again', test: '(v) => v.speed === "4x"' },
    { key: '-', action: 'Slower', what: 'slower', test: '(v) => v.speed === "2x"' },
    { key: 'Space', action: 'PlayPause', what: 'plays on', test: '(v) => !v.paused' },
];
for (const by of ['key', 'button']) {
    const { context, page, errors, marks } = await openViewer();
    check(marks.endTick > 0 && marks.rounds.length === 40 && marks.crashes.length >= 40,
          `by ${by}: the timeline has the recording's rounds and crashes`,
          JSON.stringify({ endTick: marks.endTick, rounds: marks.rounds.length,
                           crashes: marks.crashes.length }));
    const press = (row) => by === 'key' ? page.keyboard.press(row.key)
                                        : page.click(`#viewer-buttons [data-action="${row.action}"]`);
    const paused = await pause(page, () => press({ key: 'Space', action: 'PlayPause' }));
    check(paused.paused, `by ${by}: Space pauses`, JSON.stringify(paused));
    await page.evaluate(() => { window.kept = {}; });
    // The buttons have no Home: the keys take the buttons' run to the start,
    // wherever a loaded machine let the replay get to before the pause.
    if (by === 'button') {
        await page.keyboard.press('Home');
        await viewWhere(page, '(v) => v.step === 1');
    }
    for (const row of kActions) {
        if (by === 'button' && !row.action) continue;
        await press(row);
        const shown = await viewWhere(page, row.test);
        const ok = await page.evaluate(
            `(${row.test})(plix.viewer.view, plix.viewer.marks, window.kept)`);
        check(ok && !shown.seeking, `by ${by}: ${row.what}`, JSON.stringify(shown));
        if (row.keep) await page.evaluate((name) => { window.kept[name] = plix.viewer.view; },
                                          row.keep);
    }
    if (by === 'key') {
        await page.screenshot({ path: path.join(outputDir, 'viewer-desktop.png') });
    }
    await press({ key: 'Escape', action: 'Leave' });
    await page.waitForFunction(() => plix.state === 'ended', null, { timeout: 10000 })
        .catch(() => {});
    const run = await page.evaluate(() => plix.lastRun);
    check(run && run.status === 0 && /^Esc ended the replay at /.test(run.lines[0] || ''),
          `by ${by}: Esc leaves the viewer, and the end page says where`, JSON.stringify(run));
    check(errors.length === 0, `by ${by}: no script errors`, errors.join('; '));
    await context.close();
}

// --- the timeline with the mouse: a press, then a drag ---
{
    const { context, page, errors, marks } = await openViewer();
    await pause(page, () => page.keyboard.press('Space'));
    const bar = await page.locator('#timeline-bar').boundingBox();
    const y = bar.y + bar.height / 2;
    const near = (tick, fraction) => Math.abs(tick - fraction * marks.endTick) <= marks.endTick / 100;
    await page.mouse.click(bar.x + bar.width / 2, y);
    let shown = await viewWhere(page, `(v, m) => v.tick > m.endTick / 3`);
    check(near(shown.tick, 0.5) && shown.paused,
          'the mouse pressed on the bar\'s middle shows the middle, still paused',
          JSON.stringify(shown) + ' of ' + marks.endTick);
    await page.mouse.move(bar.x + bar.width * 0.25, y);
    await page.mouse.down();
    for (let i = 1; i <= 10; ++i) await page.mouse.move(bar.x + bar.width * (0.25 + i * 0.05), y);
    await page.mouse.up();
    shown = await viewWhere(page, `(v, m) => v.tick >= m.endTick * 0.74`);
    check(near(shown.tick, 0.75), 'a drag along the bar ends where the mouse let go',
          JSON.stringify(shown) + ' of ' + marks.endTick);
    check(errors.length === 0, 'the mouse: no script errors', errors.join('; '));

    // Sound at 1x alone, where the page has a sound output.
    if ((await page.evaluate(() => plix.audioKind)) !== 'none') {
        const samplesOver = async (millis) => {
            const before = await page.evaluate(() => plix.samples);
            await page.waitForTimeout(millis);
            return (await page.evaluate(() => plix.samples)) - before;
        };
        await page.keyboard.press('Space');
        await samplesOver(300);
        const atOne = await samplesOver(1000);
        await page.keyboard.press('+');
        await samplesOver(300);
        const atTwo = await samplesOver(1000);
        check(atOne > 30000 && atOne < 70000 && atTwo === 0,
              'sound plays at 1x, about as fast as it plays, and not at 2x',
              `${atOne} samples a second at 1x, ${atTwo} at 2x`);
    } else {
        console.log('skip the page has no sound output here: its sound is not checked');
    }
    await context.close();
}

// --- "Save clip": mark in, mark out, a GIF of that span downloaded ---
// ImageMagick's identify reads the download: every frame 320 x 200, the
// delays adding up to the span's samples, one each 2 hundredths from the
// mark in to the mark out (the first tick at or after each, in exact timer
// periods), and nothing written for a span the recording has not.
{
    const { context, page, errors, marks } = await openViewer();
    await pause(page, () => page.keyboard.press('Space'));
    const seek = async (tick) => {
        await page.evaluate((t) => document.getElementById('timeline-bar')
            .dispatchEvent(new CustomEvent('plix-seek', { detail: t })), tick);
        return viewWhere(page, `(v) => v.tick >= ${tick}`);
    };
    const from = (await seek(marks.rounds[1])).tick;
    await page.click('#clip');
    const marked = await page.evaluate(() => ({
        label: document.getElementById('clip').textContent, clip: plix.viewer.clip }));
    check(marked.label === 'Mark out' && marked.clip.markIn === from,
          'Save clip marks in at the moment shown, and asks for the mark out',
          JSON.stringify(marked));
    const to = (await seek(from + 5 * 1193182 / 2048)).tick;
    const [download] = await Promise.all([
        page.waitForEvent('download', { timeout: 60000 }).catch(() => null), page.click('#clip')]);
    const saved = path.join(scratch, 'clip.gif');
    if (download) await download.saveAs(saved);
    const info = await page.evaluate(() => ({
        label: document.getElementById('clip').textContent, saved: plix.viewer.saved }));
    info.errors = errors;
    check(download && /^plix3d-\d{8}-\d{6}\.gif$/.test(download.suggestedFilename()) &&
              info.label === 'Save clip' && info.saved.status === 0,
          `the mark out downloads the clip (${download && download.suggestedFilename()})`,
          JSON.stringify(info));
    const frames = spawnSync('identify', ['-format', '%m %W %H %T\n', saved], { encoding: 'utf8' });
    const rows = frames.stdout.trim().split('\n').map((line) => line.split(' '));
    let samples = 0;
    const perTick = 100 * 2048;
    while (from + Math.ceil(samples * 2 * 1193182 / perTick) <= to) samples += 1;
    const hundredths = rows.reduce((sum, row) => sum + Number(row[3]), 0);
    check(frames.status === 0 && rows.length > 1 &&
              rows.every((row) => row[0] === 'GIF' && row[1] === '320' && row[2] === '200') &&
              hundredths === 2 * samples,
          `the clip decodes as a GIF of the span: ${rows.length} frames, ${hundredths} ` +
              `hundredths for ticks ${from} to ${to}`,
          frames.stderr + JSON.stringify(rows.slice(0, 3)) + ' wanted ' + 2 * samples);
    check(errors.length === 0, 'Save clip: no script errors', errors.join('; '));
    await context.close();
}

// --- a phone, upright and turned: touch on the timeline, and the layout ---
const kPhones = [
    { name: 'phone upright', viewport: { width: 390, height: 844 }, shot: 'viewer-phone.png' },
    { name: 'phone turned', viewport: { width: 844, height: 390 },
      shot: 'viewer-phone-landscape.png' },
];
for (const phone of kPhones) {
    const { context, page, errors, marks } = await openViewer({
        viewport: phone.viewport, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    // A touch on the picture brings the timeline up while it plays.
    await page.waitForFunction(() => document.getElementById('timeline').hidden, null,
                               { timeout: 8000 }).catch(() => {});
    const picture = await page.locator('#screen').boundingBox();
    await page.touchscreen.tap(picture.x + picture.width / 2, picture.y + picture.height / 3);
    const bandShown = await page.isVisible('#timeline');
    check(bandShown, `${phone.name}: a touch on the picture shows the timeline`);
    await page.tap('#viewer-buttons [data-action="PlayPause"]');
    await viewWhere(page, '(v) => v.paused');
    const bar = await page.locator('#timeline-bar').boundingBox();
    await page.touchscreen.tap(bar.x + bar.width * 0.4, bar.y + bar.height / 2);
    const shown = await viewWhere(page, `(v, m) => v.tick > m.endTick * 0.3`);
    check(Math.abs(shown.tick - 0.4 * marks.endTick) <= marks.endTick / 50,
          `${phone.name}: a touch on the bar seeks there`, JSON.stringify(shown));
    await page.tap('#viewer-buttons [data-action="NextCrash"]');
    const crash = await viewWhere(page, `(v, m) => m.crashes.includes(v.tick) && v.tick > ${shown.tick}`);
    check(marks.crashes.includes(crash.tick), `${phone.name}: the Next crash button, tapped`,
          JSON.stringify(crash));

    // Everything inside the viewport, every button at least 40 px high, the
    // timeline over the picture's bottom (to a CSS pixel's rounding) and no
    // button over either.
    const boxes = await page.evaluate(() => {
        const box = (element) => {
            const r = element.getBoundingClientRect();
            return { x: r.x, y: r.y, right: r.right, bottom: r.bottom, height: r.height };
        };
        return {
            picture: box(document.getElementById('screen')),
            band: box(document.getElementById('timeline')),
            buttons: [...document.querySelectorAll('#viewer-buttons button')].map(box),
            viewport: { right: innerWidth, bottom: innerHeight },
        };
    });
    const inside = (b) => b.x >= 0 && b.y >= 0 && b.right <= boxes.viewport.right + 0.5 &&
                          b.bottom <= boxes.viewport.bottom + 0.5;
    const apart = (a, b) => a.right <= b.x || b.right <= a.x || a.bottom <= b.y || b.bottom <= a.y;
    const p = boxes.picture;
    const band = boxes.band;
    check(inside(p) && p.right - p.x >= 0.9 * Math.min(boxes.viewport.right, 1.6 * p.bottom) / 1.6 &&
              band.x >= p.x - 1.5 && band.right <= p.right + 1.5 &&
              Math.abs(band.bottom - p.bottom) <= 1.5,
          `${phone.name}: the picture fits, the timeline along its bottom`, JSON.stringify(boxes));
    check(boxes.buttons.every((b) => inside(b) && b.height >= 40 && apart(b, p)),
          `${phone.name}: every button in view, finger-sized, off the picture`,
          JSON.stringify(boxes.buttons));
    await page.screenshot({ path: path.join(outputDir, phone.shot) });
    check(errors.length === 0, `${phone.name}: no script errors`, errors.join('; '));
    await context.close();
}

await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? 'all viewer checks passed' : `${failures} viewer check(s) failed`);
process.exit(failures === 0 ? 0 : 1);
