// Seeking in the page's replay viewer, in Debian's chromium: an hour of
// autopilot play (230 rounds from Beginners, recorded headless in queue
// pacing, as bench/seek_bench.cpp makes it) opened in the viewer; then, for
// a table of targets, a seek from the recording's end back to the target
// (the dearest way there: the run goes again from its start), timed in the
// page from the seek asked to the view shown at the target. Prints each
// target's median and worst, and the median and worst of all. Run by hand,
// after tools/web-build.sh and the bench preset's bench_autopilot:
//
//   node web/seek_bench.mjs build/web-page/page build/debug/plix3d \
//       build/bench/bench/bench_autopilot [REPEATS]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';

const [pageDir, plix3d, autopilot, repeatsArg] = process.argv.slice(2);
if (!pageDir || !plix3d || !autopilot) {
    console.error('usage: node seek_bench.mjs PAGE_DIR PLIX3D BENCH_AUTOPILOT [REPEATS]');
    process.exit(2);
}
const kRepeats = Number(repeatsArg || 9);
// Where the targets lie, in thousandths of the recording.
const kTargets = [1, 100, 250, 500, 750, 990, 999];

const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-seek-'));
const keys = path.join(scratch, 'hour.keys');
const recording = path.join(scratch, 'hour.replay');
{
    const played = spawnSync(autopilot, ['--level', '1', '--rounds', '230', '--seed', '3'],
                             { encoding: 'utf8', maxBuffer: 1 << 28 });
    if (played.status !== 0) throw new Error('autopilot: ' + (played.error || played.stderr));
    writeFileSync(keys, played.stdout);
    const run = spawnSync(plix3d, ['--headless', '--pacing', 'queue', '--keys', keys,
                                   '--record', recording], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error('recording: ' + run.stderr);
}

const server = await servePage(pageDir, 0);
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage({ viewport: { width: 960, height: 820 } });
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => window.plix && plix.state === 'cover');
const openedAt = Date.now();
await page.setInputFiles('#replay-file', recording);
await page.waitForFunction(() => plix.viewer.views > 0 && plix.viewer.marks, null,
                           { timeout: 120000, polling: 50 });
const scanMillis = Date.now() - openedAt;
const marks = await page.evaluate(() => plix.viewer.marks);
const minutes = marks.endTick * 2048 / 1193182 / 60;
console.log(`recording: ${minutes.toFixed(1)} game minutes, ${marks.rounds.length} rounds; ` +
            `opened (its scan) in ${scanMillis} ms`);
await page.keyboard.press('Space');
await page.waitForFunction(() => plix.viewer.view.paused);

// One seek from the end to `tick`: milliseconds from the seek asked to the
// view shown there.
async function seekFromEnd(tick) {
    await page.keyboard.press('End');
    await page.waitForFunction((end) => !plix.viewer.view.seeking && plix.viewer.view.tick === end,
                               marks.endTick, { polling: 10, timeout: 60000 });
    return page.evaluate((tick) => new Promise((resolve) => {
        const asked = performance.now();
        const views = plix.viewer.views;
        window.plixSeekViewer(tick);
        const look = () => {
            const view = plix.viewer.view;
            if (plix.viewer.views > views && !view.seeking && view.tick >= tick) {
                resolve(plix.viewer.shownAt - asked);
            } else {
                requestAnimationFrame(look);
            }
        };
        look();
    }), tick);
}
await page.evaluate(() => {
    // The bar's own way in: a seek queued for the viewer by tick.
    window.plixSeekViewer = (tick) => document.getElementById('timeline-bar')
        .dispatchEvent(new CustomEvent('plix-seek', { detail: tick }));
});

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const all = [];
console.log('target (permille)  median ms  worst ms');
for (const permille of kTargets) {
    const tick = Math.floor(marks.endTick * permille / 1000);
    const times = [];
    for (let i = 0; i < kRepeats; ++i) times.push(await seekFromEnd(tick));
    all.push(...times);
    console.log(`${String(permille).padStart(17)}  ${median(times).toFixed(0).padStart(9)}  ` +
                `${Math.max(...times).toFixed(0).padStart(8)}`);
}
console.log(`all ${all.length} seeks: median ${median(all).toFixed(0)} ms, ` +
            `worst ${Math.max(...all).toFixed(0)} ms (goal: 500 ms)`);
await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
