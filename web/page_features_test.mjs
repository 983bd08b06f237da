// The page as a complete browser game, in Debian's chromium driven by
// playwright-core: the keyboard on the page (the menu panel by F1, the key that
// starts the page, held modifiers, remembered settings), the pause of a
// page whose window lost the focus (a hidden tab: hidden_tab_test.mjs), a
// phone's touch layout in both
// orientations, a gamepad, the picture at a small window, and offline play
// through the service worker after one visit, with the first load's size.
//
//   node web/page_features_test.mjs PAGE_DIR OUTPUT_DIR
// Screenshots of the phone layout are written to OUTPUT_DIR.
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';
import { installTestPad, padPresser } from './test_pad.mjs';

const [pageDir, outputDir] = process.argv.slice(2);
if (!pageDir || !outputDir) {
    console.error('usage: node page_features_test.mjs PAGE_DIR OUTPUT_DIR');
    process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const kLeftTurnCue = '"s":"N50N50N50"';
const kTitleTune = "e.ev === 'play' && e.s === 'O0T255L64MSMBN0'";
const kFirstLoadBudget = 200 * 1000;
// Longer than the unseen player racer lasts when the game runs on (3.9 s).
const kPauseMillis = 4500;

let failures = 0;
function check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures += 1;
}

let server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

// Waits until a line of the page's trace passes `predicate` (JavaScript over
// the event `e`), from line `from` on.
function traceHas(page, predicate, { from = 0, timeout = 20000 } = {}) {
    return page.waitForFunction(
        ({ source, from }) => window.plix.trace.slice(from).some(
            (line) => new Function('e', 'return ' + source)(JSON.parse(line))),
        { source: predicate, from }, { timeout, polling: 20 });
}
const traceLength = (page) => page.evaluate(() => plix.trace.length);
async function openPage(context, query = '?trace') {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin + '/' + query);
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    return { page, errors };
}
// Presses `press` (an async function) until the end message shows.
async function endWith(page, press) {
    for (let attempt = 0; attempt < 20; ++attempt) {
        await page.waitForTimeout(300);
        await press();
        if (await page.waitForSelector('#ended:not([hidden])', { timeout: 700 }).then(() => true, () => false)) {
            return true;
        }
    }
    return false;
}

async function keyboardOnThePage() {
    const context = await browser.newContext({ viewport: { width: 960, height: 820 } });
    const { page, errors } = await openPage(context);
    // The key that starts the page is the game's first key: "2" starts Average.
    await page.keyboard.press('2');
    await traceHas(page, kTitleTune);
    await traceHas(page, "e.ev === 'round' && e.level === 50");
    check(true, '"2" pressed on the cover starts the game and chooses Average with sound');

    // The menu panel (menu_test.mjs tests it whole): F1 opens it, Esc closes
    // it, and the keys are the game's again.
    await page.keyboard.press('F1');
    await page.waitForFunction(() => plix.menuOpen && plix.paused, null, { timeout: 10000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !plix.menuOpen && !plix.paused, null, { timeout: 5000 });
    const focusAfter = await page.evaluate(() => document.activeElement.id);
    check(focusAfter === 'screen', `F1 opens the menu panel, Esc closes it and the game has the keys (${focusAfter})`);
    await page.reload();
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');

    // With Ctrl, Alt or Super held the level keys choose nothing.
    await page.click('#cover');
    await traceHas(page, kTitleTune);
    const from = await traceLength(page);
    for (const chord of ['Control+1', 'Alt+2', 'Alt+b', 'Meta+1', 'Alt+Shift+A', 'Control+c']) {
        await page.keyboard.press(chord);
    }
    await page.waitForTimeout(400);
    const chosen = await page.evaluate((from) => plix.trace.slice(from).some((l) => l.includes('"ev":"round"')), from);
    check(!chosen, 'Ctrl+1, Alt+2, Alt+B, Super+1, Alt+Shift+A and Ctrl+C choose no level');
    await page.keyboard.press('a');
    await traceHas(page, "e.ev === 'round' && e.level === 49", { from });
    check(true, 'then "a" chooses Beginners without sound');
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

// Checks that the page holds the game while `hide` is in force and goes on
// where it was after `show`.
async function pausesAndResumes(page, what, hide, show) {
    await page.waitForFunction(() => plix.trace.some((l) => l.includes('"ev":"round"')));
    await page.waitForTimeout(300);
    await hide();
    await page.waitForFunction(() => plix.paused, null, { timeout: 5000 });
    const before = await page.evaluate(() => ({ lines: plix.trace.length, samples: plix.samples,
                                                last: JSON.parse(plix.trace[plix.trace.length - 1]) }));
    await page.waitForTimeout(kPauseMillis);
    const during = await page.evaluate(() => ({ lines: plix.trace.length, samples: plix.samples,
                                                cover: !document.getElementById('paused').hidden }));
    check(during.lines === before.lines && during.samples === before.samples && during.cover,
          `${what}: nothing is played while paused (${during.lines - before.lines} trace lines, ` +
          `${during.samples - before.samples} samples in ${kPauseMillis} ms) and the page says "Paused"`);
    await show();
    await page.waitForFunction(() => !plix.paused, null, { timeout: 5000 });
    await page.waitForFunction((count) => plix.trace.length > count + 5, before.lines, { timeout: 5000 });
    const after = await page.evaluate((count) => plix.trace.slice(count).map((l) => JSON.parse(l)), before.lines);
    const gap = after[0].ms - before.last.ms;
    // A loaded machine may hold the page up a little on its own; the pause
    // itself adds nothing.
    check(gap >= 0 && gap < 1500 && !after.slice(0, 5).some((e) => e.ev === 'crash' || e.ev === 'idle'),
          `${what}: the round goes on where it was (${gap} ms of game time across ${kPauseMillis} ms paused)`);
}

async function pauseWithoutFocus() {
    const context = await browser.newContext({ viewport: { width: 960, height: 820 } });
    const { page, errors } = await openPage(context);
    await page.click('#cover');
    await traceHas(page, kTitleTune);
    await page.keyboard.press('2');
    // The window's focus: the browser's own focus, not the test's stand-in
    // that keeps every page focused, and a second page brought to the front.
    const session = await context.newCDPSession(page);
    await session.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    await page.bringToFront();
    let other = null;
    await pausesAndResumes(page, 'focus lost', async () => {
        other = await context.newPage();
        await other.bringToFront();
    }, async () => {
        await page.bringToFront();
        await other.close();
    });
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function phone() {
    const context = await browser.newContext({
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const { page, errors } = await openPage(context);
    const measure = () => page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        const panel = document.getElementById('panel').getBoundingClientRect();
        const buttons = [...document.querySelectorAll('#touch button')].filter((b) => b.offsetParent !== null);
        const stage = document.getElementById('stage').getBoundingClientRect();
        return {
            fits: Math.min(stage.width, stage.height * 4 / 3),
            width: box.width, height: box.height, top: box.top, left: box.left,
            viewWidth: innerWidth, viewHeight: innerHeight, scale: plix.scale,
            scrolls: document.scrollingElement.scrollHeight > innerHeight ||
                     document.scrollingElement.scrollWidth > innerWidth,
            panelInside: panel.bottom <= innerHeight + 0.5 && panel.right <= innerWidth + 0.5,
            overlaps: panel.top < box.bottom - 0.5 && panel.left < box.right - 0.5,
            buttonsShown: buttons.length >= 4 && buttons.every((b) => b.getBoundingClientRect().height >= 40),
        };
    });
    const portrait = await measure();
    check(portrait.width >= 0.8 * portrait.viewWidth,
          `portrait: the picture is ${(100 * portrait.width / portrait.viewWidth).toFixed(0)} % of the width ` +
          `(${portrait.width.toFixed(1)} x ${portrait.height.toFixed(1)} CSS px, ` +
          `${portrait.scale.x} x ${portrait.scale.y} device px per pixel${portrait.scale.whole ? ', whole' : ''})`);
    check(portrait.width >= 0.8 * portrait.fits && !portrait.scrolls && portrait.panelInside &&
          !portrait.overlaps && portrait.buttonsShown,
          'portrait: the touch buttons fit below the picture, nothing scrolls');
    const viewport = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
    check(/user-scalable=no/.test(viewport) && /maximum-scale=1/.test(viewport), 'the page does not zoom');
    const noSelect = await page.evaluate(() => getComputedStyle(document.body).userSelect);
    check(noSelect === 'none', 'a double tap selects no text');

    // A round played with taps: the cover, the level button, a tap on the
    // left half turns left, a tap in the wait continues, Esc ends.
    await page.tap('#cover');
    await traceHas(page, kTitleTune);
    await page.tap('#touch button[data-key="2"]');
    await traceHas(page, "e.ev === 'round' && e.level === 50");
    await page.waitForTimeout(300);
    const portraitShot = path.join(outputDir, 'phone-portrait.png');
    await page.screenshot({ path: portraitShot });
    console.log(`phone layout, portrait: ${portraitShot}`);
    const wakeLock = await page.evaluate(() => ('wakeLock' in navigator ? plix.wakeLock : 'no Wake Lock API'));
    console.log(`screen wake lock while the round runs: ${wakeLock}`);
    const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    let from = await traceLength(page);
    await page.touchscreen.tap(box.x + box.width * 0.2, box.y + box.height * 0.5);
    await page.waitForFunction(({ from, cue }) => plix.trace.slice(from).some((l) => l.includes(cue)),
                               { from, cue: kLeftTurnCue }, { timeout: 10000, polling: 20 });
    check(true, 'a tap on the left half of the picture turns left');
    await traceHas(page, "e.ev === 'crash'", { timeout: 60000 });
    from = await traceLength(page);
    // The wait comes once the crash has been shown and sounded.
    let next = false;
    for (let attempt = 0; attempt < 20 && !next; ++attempt) {
        await page.waitForTimeout(300);
        await page.touchscreen.tap(box.x + box.width * 0.8, box.y + box.height * 0.5);
        next = await traceHas(page, "e.ev === 'round'", { from, timeout: 700 })
            .then(() => true, () => false);
    }
    check(next, 'a tap in the end-of-round wait starts the next round');
    // Turned: the picture beside the controls, as large as fits.
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(300);
    const landscape = await measure();
    const landscapeShot = path.join(outputDir, 'phone-landscape.png');
    await page.screenshot({ path: landscapeShot });
    console.log(`phone layout, landscape: ${landscapeShot}`);
    check(landscape.width >= 0.8 * landscape.fits && landscape.left + landscape.width <= landscape.viewWidth &&
          !landscape.scrolls && landscape.panelInside && !landscape.overlaps && landscape.buttonsShown,
          `landscape: the picture (${landscape.width.toFixed(1)} x ${landscape.height.toFixed(1)} CSS px, ` +
          `${(100 * landscape.width / landscape.fits).toFixed(0)} % of the widest 4:3 picture beside the controls, ` +
          `${landscape.scale.x} x ${landscape.scale.y} device px per pixel) and the controls fit, nothing scrolls`);
    const endedShown = await endWith(page, () => page.tap('#touch button[data-key="Escape"]'));
    check(endedShown, 'the Esc button ends the game');
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function smallWindow() {
    const context = await browser.newContext({ viewport: { width: 320, height: 240 } });
    const { page } = await openPage(context, '');
    const picture = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { width: box.width, height: box.height, rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
    });
    const share = picture.width * picture.height / (320 * 240);
    check(share > 0.75, `at 320 x 240 the picture fills ${(100 * share).toFixed(0)} % of the window ` +
          `(${picture.width} x ${picture.height})`);
    check(picture.rendering === 'pixelated', `the picture is enlarged without smoothing (${picture.rendering})`);
    // Full screen from the menu panel (the corner button): the picture alone,
    // with a bar to leave it.
    await page.click('#menu');
    await page.waitForFunction(() => plix.menuOpen, null, { timeout: 10000 });
    await page.click('#menu-lines button:has-text("Display")');
    await page.click('#menu-lines button:has-text("Full screen")');
    const full = await page.waitForFunction(() => document.fullscreenElement !== null &&
                                            document.fullscreenElement.id === 'stage', null, { timeout: 3000 })
        .then(() => true, () => false);
    const bar = await page.evaluate(() => document.getElementById('full-bar').innerText);
    await page.click('#leave-full');
    const left = await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 3000 })
        .then(() => true, () => false);
    check(full && left && /Leave full screen/.test(bar) && /Esc/.test(bar),
          `the panel's Full screen shows the picture alone; its bar ("${bar.replace(/\s+/g, ' ')}") leaves it`);
    await page.setViewportSize({ width: 1600, height: 1400 });
    await page.waitForTimeout(200);
    const scale = await page.evaluate(() => plix.scale);
    check(scale.whole && scale.x === 5 && scale.y === 6, `at 1600 x 1400 every pixel is a 5 x 6 block (${JSON.stringify(scale)})`);
    await context.close();
}

async function gamepad() {
    const context = await browser.newContext({ viewport: { width: 960, height: 820 } });
    // A standard-layout pad the test works through window.testPad.
    await installTestPad(context);
    const { page, errors } = await openPage(context);
    const press = padPresser(page);
    // Start on the cover starts the page and is "2" to the game.
    await press(9);
    await traceHas(page, kTitleTune);
    await traceHas(page, "e.ev === 'round' && e.level === 50");
    check(true, 'Start starts the page and chooses Average with sound');
    let from = await traceLength(page);
    await press(14);
    await page.waitForFunction(({ from, cue }) => plix.trace.slice(from).some((l) => l.includes(cue)),
                               { from, cue: kLeftTurnCue }, { timeout: 10000, polling: 20 });
    check(true, 'the d-pad\'s left turns the racer left');
    from = await traceLength(page);
    await page.evaluate(() => testPad.stick(-0.9));
    await page.waitForTimeout(100);
    await page.evaluate(() => testPad.stick(0));
    await page.waitForFunction(({ from, cue }) => plix.trace.slice(from).some((l) => l.includes(cue)),
                               { from, cue: kLeftTurnCue }, { timeout: 10000, polling: 20 });
    check(true, 'the left stick leaned left turns the racer left');
    const endedShown = await endWith(page, () => press(8));
    check(endedShown, 'Back ends the game');
    await press(0);
    await page.waitForFunction(() => plix.state === 'running', null, { timeout: 5000 });
    await traceHas(page, kTitleTune);
    check(true, 'after the end, the bottom face button plays again');
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function offline() {
    const context = await browser.newContext({ viewport: { width: 960, height: 820 } });
    // The first visit's bytes, as each file would travel compressed: every
    // answer the server sends, to the page and to its service worker.
    const served = [];
    const record = (request, response) => response.on('finish', () => served.push(
        { path: new URL(request.url, origin).pathname, status: response.statusCode }));
    server.on('request', record);
    const page = await context.newPage();
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(500);
    server.off('request', record);
    let packed = 0;
    let raw = 0;
    for (const answer of served) {
        let size = 0;
        if (answer.status === 200) {
            const body = readFileSync(path.join(pageDir, answer.path === '/' ? 'index.html' : answer.path));
            size = zlib.gzipSync(body, { level: 9 }).length;
            raw += body.length;
        }
        packed += size;
        console.log(`  ${answer.path}: ${answer.status}, ${size} bytes gzipped`);
    }
    console.log(`first load: ${packed} bytes gzipped (${raw} bytes as served) in ${served.length} answers`);
    check(packed < kFirstLoadBudget, `the first load stays under ${kFirstLoadBudget / 1000} kB compressed`);
    const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        const response = await fetch(link.href);
        return { type: response.headers.get('content-type'), body: await response.json() };
    });
    check(manifest.type.startsWith('application/manifest+json') && manifest.body.icons.length > 0 &&
          manifest.body.start_url === './', 'the web app manifest is served with its icons');

    // The network gone: the page's server stops, and the browser is offline.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const closed = new Promise((resolve) => server.close(resolve));
    server.closeAllConnections();
    await closed;
    await context.setOffline(true);
    const { page: again, errors } = await openPage(context);
    await again.click('#cover');
    await traceHas(again, kTitleTune);
    await again.keyboard.press('2');
    await traceHas(again, "e.ev === 'round' && e.level === 50");
    check(true, 'with the network off the page loads from its service worker and plays');
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
    server = null;
}

// PLIX_PAGE_CASES=phone,gamepad runs only those cases.
const kCases = { keyboardOnThePage, pauseWithoutFocus, phone, smallWindow, gamepad, offline };
const chosen = (process.env.PLIX_PAGE_CASES || '').split(',').filter(Boolean);
try {
    for (const [name, run] of Object.entries(kCases)) {
        if (chosen.length === 0 || chosen.includes(name)) await run();
    }
} finally {
    await browser.close();
    if (server) server.close();
}
console.log(failures === 0 ? 'page test passed' : `page test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
