// Measures the game's frame pace in the browser during the demo's round 1
// (Average, no keys needed), and in the desktop game when given its trace.
// Each is set against the machine model on the virtual clock for the very
// same round: the headless run, started at the time of day that gives the
// round the same seed, so the same walls and the same pixel reads.
//
//   plix3d --trace desktop.jsonl     (left alone until the demo's round 2)
//   node web/measure_pace.mjs PAGE_DIR NODE_HEADLESS_JS [desktop.jsonl ...]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';
import { framePace, kTickMillis, roundOne } from './trace_pace.mjs';

const [pageDir, headlessJs, ...desktopTraces] = process.argv.slice(2);
if (!pageDir || !headlessJs) {
    console.error('usage: node measure_pace.mjs PAGE_DIR NODE_HEADLESS_JS [desktop.jsonl ...]');
    process.exit(2);
}
const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-pace-'));

function headlessTrace(args) {
    const trace = path.join(scratch, 'trace.jsonl');
    const run = spawnSync('node', [headlessJs, '--headless', '--trace', trace, ...args]);
    if (run.status !== 0) throw new Error('headless run failed: ' + run.stderr);
    return readFileSync(trace, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
}

function clockText(hundredths) {
    const two = (n) => String(n).padStart(2, '0');
    const h = Math.floor(hundredths / 360000);
    const m = Math.floor(hundredths / 6000) % 60;
    const s = Math.floor(hundredths / 100) % 60;
    return `${two(h)}:${two(m)}:${two(s)}.${two(hundredths % 100)}`;
}

// The model's frame pace for the demo round 1 that `trace` played.
function modelPace(trace) {
    const round = trace.find((e) => e.ev === 'round');
    const probe = headlessTrace(['--pacing', 'machine', '--stop-after-plays', '2200']);
    const roundTick = probe.find((e) => e.ev === 'round').tick;
    const roundHundredths = Math.floor(roundTick * 204800 / 1193182);
    // The seed is minutes x 100 + seconds: any hour will do; try start times
    // around the one that puts the round at that second.
    const wanted = 12 * 360000 + Math.floor(round.seed / 100) * 6000 + (round.seed % 100) * 100;
    for (const offset of [0, -50, 50, -100, 100]) {
        const start = wanted - roundHundredths + offset;
        const model = headlessTrace(['--pacing', 'machine', '--start-time', clockText(start),
                                     '--stop-after-plays', '2600']);
        const modelRound = model.find((e) => e.ev === 'round');
        if (modelRound && modelRound.seed === round.seed) {
            return framePace(roundOne(model), (e) => e.tick * kTickMillis);
        }
    }
    return NaN;
}

function report(name, trace) {
    const pace = framePace(roundOne(trace), (e) => e.ms);
    const model = modelPace(trace);
    console.log(`${name}: demo round 1 (seed ${trace.find((e) => e.ev === 'round').seed}) at ` +
                `${pace.toFixed(2)} frames/s, model ${model.toFixed(2)}, ratio ${(pace / model).toFixed(3)}`);
    return pace / model;
}

const server = await servePage(pageDir, 0);
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?trace`);
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    await page.click('#cover');
    // The countdown runs out, the demo plays round 1 until a crash.
    await page.waitForFunction(() => {
        const round = plix.trace.findIndex((l) => l.includes('"ev":"round"'));
        return round >= 0 && plix.trace.slice(round).some((l) => l.includes('"ev":"crash"'));
    }, null, { timeout: 120000, polling: 100 });
    report('browser', await page.evaluate(() => plix.trace.map((l) => JSON.parse(l))));
    for (const file of desktopTraces) {
        report('desktop ' + path.basename(file),
               readFileSync(file, 'utf8').trim().split('\n').map((l) => JSON.parse(l)));
    }
} finally {
    await browser.close();
    server.close();
    rmSync(scratch, { recursive: true, force: true });
}
