// The library of runs, share links and the end page, in Debian's chromium
// driven by playwright-core:
// - a game played and a recording replayed are kept, listed newest first,
//   and still there after a reload; the oldest goes past 20;
// - the end page keeps the final screen in sight and says the level, round
//   and scores; a replay says it agreed;
// - "Share link" copies a link (the clipboard permission granted) that
//   plays the run again, agreeing; a run too long for a link offers the
//   download; cut, foreign and damaged links give one line and the game
//   still starts;
// - no IndexedDB, and a full storage, give one line in the panel, the game
//   plays on and nothing kept is lost.
// Screenshots of the panel and the end page are written to OUTPUT_DIR.
//
//   node web/library_test.mjs PAGE_DIR PLIX3D OUTPUT_DIR
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';

const [pageDir, plix3d, outputDir] = process.argv.slice(2);
if (!pageDir || !plix3d || !outputDir) {
    console.error('usage: node library_test.mjs PAGE_DIR PLIX3D OUTPUT_DIR');
    process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const kCases = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'golden',
                         'cases');

let failures = 0;
function check(ok, what, detail = '') {
    console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n     ' + detail));
    if (!ok) failures += 1;
}

const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-library-'));
const server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const newContext = () => browser.newContext({
    viewport: { width: 960, height: 900 }, acceptDownloads: true,
    permissions: ['clipboard-read', 'clipboard-write'],
});

// plix3d's recording of a golden case's key script.
function recordGolden(name) {
    const args = readFileSync(path.join(kCases, name, 'args'), 'utf8').split(/\s+/).filter(Boolean);
    const file = path.join(scratch, name + '.replay');
    const run = spawnSync(plix3d, ['--headless', ...args, '--keys', path.join(kCases, name, 'keys'),
                                   '--record', file], { encoding: 'utf8' });
    if (run.status !== 0 && run.status !== 1) throw new Error(`recording ${name}: ${run.stderr}`);
    return file;
}

async function openPage(context, address = '/') {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + address);
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    await page.evaluate(() => plix.library.ready);
    return { page, errors };
}
// Waits for the run to end; a replay holds at its end in the viewer, which
// Esc then leaves, as a player would.
async function ended(page, timeout = 60000) {
    const over = await page.waitForFunction(
        () => plix.state === 'ended' || (plix.viewer && plix.viewer.view && plix.viewer.view.atEnd),
        null, { timeout, polling: 50 }).then(() => true, () => false);
    if (!over) return false;
    if (await page.evaluate(() => plix.state === 'running')) await page.keyboard.press('Escape');
    return page.waitForFunction(() => plix.state === 'ended', null, { timeout: 5000, polling: 50 })
        .then(() => true, () => false);
}
// The library is the menu panel's Recordings page.
const showRecordings = (page) => page.evaluate(() => plix.openMenu('recordings'))
    .then(() => page.waitForSelector('#recordings:not([hidden])'));
const listed = (page) => page.$$eval('#recordings-list li .what', (items) => items.map((i) => i.textContent));
const panelLine = (page) => page.evaluate(() => {
    const line = document.getElementById('recordings-line');
    return line.hidden ? '' : line.textContent;
});
// Waits for the run just ended to be kept (or refused) and shown.
const settled = (page) => page.waitForFunction(
    () => typeof plix.lastRun?.result === 'string', null, { timeout: 5000 }).then(
    () => page.waitForTimeout(300));
// Plays Average with sound and ends it with Esc once a round is set up.
async function playAverage(page) {
    await page.keyboard.press('2');
    await page.waitForFunction(() => plix.presents > 30, null, { timeout: 20000 });
    await page.waitForTimeout(2500);
    for (let i = 0; i < 40 && (await page.evaluate(() => plix.state)) === 'running'; ++i) {
        await page.keyboard.press('Escape');
        await page.waitForTimeout(400);
    }
    return ended(page, 5000);
}
// How much of the stage's middle is not black: the final screen in sight.
const litShare = (page) => page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const { data } = context.getImageData(0, 0, copy.width, copy.height);
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) ++lit;
    return lit / (data.length / 4);
});

const demo = recordGolden('break-during-play-wait');

// --- kept, shown, reloaded, shared ---
{
    const context = await newContext();
    const { page, errors } = await openPage(context);
    check((await listed(page)).length === 0 && (await panelLine(page)) === 'No runs kept yet.',
          'a new browser\'s library is empty and says so');
    check(await playAverage(page), 'a game of Average played and ended with Esc');
    await settled(page);
    const result = await page.textContent('#ended-result');
    check(/^Level 2 Average, round \d+ · you \d+, computer \d+$/.test(result),
          'the end page says the level, round and scores of the game', result);
    const canvasVisible = await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('ended'));
        return style.backgroundColor;
    });
    const lit = await litShare(page);
    check(lit > 0.01 && /rgba\(0, 0, 0, 0\.[0-6]/.test(canvasVisible),
          `the end page dims the final screen rather than hiding it (${(lit * 100).toFixed(1)} % lit)`,
          canvasVisible);
    await page.screenshot({ path: path.join(outputDir, 'end-page-game.png') });

    await page.setInputFiles('#replay-file', demo);
    check(await ended(page), 'a recording chosen with "Play a replay…" plays to its end');
    await settled(page);
    const replayResult = await page.textContent('#ended');
    check(replayResult.includes('The replay agreed with its recording to the end.') &&
              /Level 3 Suicidal|Level \d \w+, round \d+/.test(replayResult),
          'the end page of a replay says it agreed, and where the run got to', replayResult);
    await page.screenshot({ path: path.join(outputDir, 'end-page-replay.png') });
    let shown = await listed(page);
    check(shown.length === 2 && shown[0].endsWith('· replay') && !shown[1].includes('replay'),
          'the game and the replay are listed, newest first', shown.join(' | '));
    await showRecordings(page);
    await page.locator('#recordings').screenshot({ path: path.join(outputDir, 'recordings-panel.png') });

    await page.reload();
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    await page.evaluate(() => plix.library.ready);
    check(JSON.stringify(await listed(page)) === JSON.stringify(shown),
          'the library survives a reload', (await listed(page)).join(' | '));

    // Open: the replay path again; a recording already kept is not kept twice.
    await showRecordings(page);
    await page.click('#recordings-list li:nth-child(1) button:text("Open")');
    check(await ended(page) && (await page.evaluate(() => plix.lastRun.agreed)),
          'Open plays the kept replay to its end, agreeing');
    await settled(page);
    check((await listed(page)).length === 2, 'a kept recording replayed is not kept twice');

    // Download.
    const [download] = await Promise.all([
        page.waitForEvent('download'),
        showRecordings(page).then(() => page.click('#recordings-list li:nth-child(1) button:text("Download")')),
    ]);
    const saved = path.join(scratch, 'downloaded.replay');
    await download.saveAs(saved);
    check(readFileSync(saved).equals(readFileSync(demo)) &&
              /^plix3d-\d{8}-\d{6}\.replay$/.test(download.suggestedFilename()),
          `Download gives the recording as it was kept (${download.suggestedFilename()})`);

    // Share link: copied, opened in a new tab, played from the cover.
    await showRecordings(page);
    await page.click('#recordings-list li:nth-child(1) button:text("Share link")');
    await page.waitForFunction(() => document.getElementById('recordings-line').textContent
        .startsWith('The link is'), null, { timeout: 5000 });
    const link = await page.evaluate(() => navigator.clipboard.readText());
    check(link.startsWith(origin + '/#replay=1.') && (await panelLine(page)).includes('copied'),
          `Share link copies a link to the run (${link.length} characters for ` +
              `${readFileSync(demo).length} bytes of recording)`, link.slice(0, 80));
    const shared = await context.newPage();
    const sharedErrors = [];
    shared.on('pageerror', (error) => sharedErrors.push(error.message));
    await shared.goto(link);
    await shared.waitForFunction(() => plix.state === 'cover' && plix.sharedReplay);
    check((await shared.textContent('#cover-text')).includes('shared replay'),
          'the link\'s page offers the shared replay on its cover');
    await shared.click('#cover');
    check(await ended(shared) && (await shared.evaluate(() => plix.lastRun.agreed)),
          'the shared link plays the run to its end, agreeing');

    // Past 20 runs the oldest goes.
    const kept = await page.evaluate(async (text) => {
        for (let i = 0; i < 20; ++i) {
            await plix.library.keep(text.replace('\n', `\n# run ${i}\n`), false, Date.UTC(2030, 0, 1, 0, i));
        }
        return [...document.querySelectorAll('#recordings-list li .what')].map((i) => i.textContent);
    }, readFileSync(demo, 'utf8'));
    check(kept.length === 20 && !kept.some((t) => t.includes('replay')),
          'the library keeps the last 20 runs, the oldest dropped', kept.length + ' kept');

    // A run too long for a link offers the download.
    const long = 'plix3d-replay 1\nround 1 49 22 0 0\n' + Array.from(
        { length: 6000 }, (_, i) => `time ${i + 1} ${Math.floor(Math.random() * 8640000)} ${i}`).join('\n') + '\n';
    await page.evaluate((text) => plix.library.keep(text, false, Date.now()), long);
    await showRecordings(page);
    await page.click('#recordings-list li:nth-child(1) button:text("Share link")');
    await page.waitForFunction(() => document.getElementById('recordings-line').textContent
        .startsWith('This run is too long'), null, { timeout: 5000 });
    const tooLong = await panelLine(page);
    const [longDownload] = await Promise.all([
        page.waitForEvent('download'), page.click('#recordings-line a'),
    ]);
    await longDownload.saveAs(path.join(scratch, 'long.replay'));
    check(/a link holds 32000\): download it instead\. Download$/.test(tooLong) &&
              readFileSync(path.join(scratch, 'long.replay'), 'utf8') === long,
          'a run too long for a link says so and offers the download', tooLong);

    // Delete.
    await showRecordings(page);
    await page.click('#recordings-list li:nth-child(1) button:text("Delete")');
    await page.waitForTimeout(300);
    check((await listed(page)).length === 19, 'Delete drops the run from the library');
    check(errors.length === 0 && sharedErrors.length === 0, 'no script errors',
          errors.concat(sharedErrors).join('; '));
    await context.close();
}

// --- damaged and foreign links ---
{
    const context = await newContext();
    const good = (await (async () => {
        const { page } = await openPage(context);
        const fragment = await page.evaluate(async (text) => {
            const { packRecording } = await import('./share.js');
            return packRecording(new TextEncoder().encode(text));
        }, readFileSync(demo, 'utf8'));
        await page.close();
        return fragment;
    })());
    const data = good.slice('replay=1.'.length);
    const kLinks = [
        ['cut', good.slice(0, Math.floor(good.length / 2)), 'cut or damaged'],
        ['of another version', 'replay=2.' + data, 'is of format 2; this page reads format 1'],
        ['not base64url', 'replay=1.' + data.slice(0, 30) + '%25!*' + data.slice(30), 'is not base64url'],
        ['not a recording', 'replay=1.' + zlib.gzipSync('<html>hello</html>').toString('base64url'),
         'holds no recording'],
    ];
    for (const [what, fragment, words] of kLinks) {
        const { page, errors } = await openPage(context, '/#' + fragment);
        await page.waitForSelector('#link-line:not([hidden])', { timeout: 5000 }).catch(() => {});
        const line = await page.evaluate(() => {
            const line = document.getElementById('link-line');
            return line.hidden ? '' : line.textContent;
        });
        await page.click('#cover');
        const plays = await page.waitForFunction(() => plix.state === 'running' && plix.lastRun === null,
                                                 null, { timeout: 5000 }).then(() => true, () => false);
        check(line.includes(words) && plays && errors.length === 0,
              `a link ${what} gives one line ("${line}") and the game still starts`, errors.join('; '));
        if (what === 'cut') await page.screenshot({ path: path.join(outputDir, 'link-cut.png') });
        await page.close();
    }
    await context.close();
}

// --- storage missing or full ---
{
    const context = await newContext();
    await context.addInitScript(() => {
        Object.defineProperty(window, 'indexedDB', { value: undefined });
    });
    const { page, errors } = await openPage(context);
    const line = await panelLine(page);
    check(await playAverage(page) && line.startsWith('The recordings cannot be kept:') &&
              errors.length === 0,
          `no IndexedDB: one line in the panel ("${line}"), and the game plays on`, errors.join('; '));
    await context.close();
}
{
    const context = await newContext();
    const { page } = await openPage(context);
    await page.setInputFiles('#replay-file', demo);
    await ended(page);
    await settled(page);
    const before = await listed(page);
    await page.close();
    // From now on every write finds the storage full.
    await context.addInitScript(() => {
        IDBObjectStore.prototype.add = function () {
            throw new DOMException('the quota is used up', 'QuotaExceededError');
        };
    });
    const full = await openPage(context);
    check(await playAverage(full.page), 'a full storage: the game plays on to its end');
    await settled(full.page);
    const line = await panelLine(full.page);
    check(line === 'This run could not be kept: the browser\'s storage is full.' &&
              JSON.stringify(await listed(full.page)) === JSON.stringify(before) && before.length === 1,
          `a full storage: one line ("${line}"), and what was kept is still there`,
          before.join(' | '));
    check(full.errors.length === 0, 'a full storage: no script errors', full.errors.join('; '));
    await context.close();
}

await browser.close();
server.close();
rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? 'all library checks passed' : `${failures} library check(s) failed`);
process.exit(failures === 0 ? 0 : 1);
