// The menu panel in Debian's chromium driven by playwright-core: opened by
// F1, by the ☰ button and by a synthetic pad's Guide button (and Start
// held), the game paused while it is open; its labels and focus order (an
// accessibility snapshot); a key rebound, kept across a reload and played;
// whole pixels at 1280 x 800; the laptop keys offered at an arrow; a
// damaged setting falling back alone; and a phone (390 x 844, touch)
// turning by the thumb zones. Screenshots of the panel on a desktop and a
// phone go to OUTPUT_DIR.
//
//   node web/menu_test.mjs PAGE_DIR OUTPUT_DIR
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';
import { installTestPad, padPresser } from './test_pad.mjs';

const [pageDir, outputDir] = process.argv.slice(2);
if (!pageDir || !outputDir) {
    console.error('usage: node menu_test.mjs PAGE_DIR OUTPUT_DIR');
    process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const kLeftTurnCue = '"s":"N50N50N50"';

let failures = 0;
function check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures += 1;
}

const server = await servePage(pageDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

async function openPage(context) {
    const page = await context.newPage();
    const errors = [];
    const warnings = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
        if (message.type() === 'warning') warnings.push(message.text());
    });
    await page.goto(origin + '/?trace');
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    return { page, errors, warnings };
}
const inRound = (page, level = 50) => page.waitForFunction(
    (level) => plix.trace.some((l) => l.includes('"ev":"round"') && l.includes(`"level":${level}`)),
    level, { timeout: 20000 });
const turnedLeftSince = (page, from) => page.waitForFunction(
    ({ from, cue }) => plix.trace.slice(from).some((l) => l.includes(cue)),
    { from, cue: kLeftTurnCue }, { timeout: 10000, polling: 20 }).then(() => true, () => false);
const menuOpen = (page) => page.waitForFunction(() => plix.menuOpen, null, { timeout: 10000 })
    .then(() => true, () => false);
const menuClosed = (page) => page.waitForFunction(() => !plix.menuOpen, null, { timeout: 5000 })
    .then(() => true, () => false);
const lines = (page) => page.$$eval('#menu-lines button',
    (all) => all.map((b) => [...b.children].map((part) => part.textContent).join(' ')));
const focused = (page) => page.evaluate(() => (document.activeElement === document.body
    ? '(the browser)' : [...document.activeElement.children].map((part) => part.textContent).join(' ')));
// Moves the focus to the line starting with `label` and presses `key` there.
async function on(page, label, key = 'Enter') {
    for (let i = 0; i < 20 && !(await focused(page)).startsWith(label); ++i) {
        await page.keyboard.press('ArrowDown');
    }
    if (!(await focused(page)).startsWith(label)) {
        for (let i = 0; i < 20 && !(await focused(page)).startsWith(label); ++i) {
            await page.keyboard.press('ArrowUp');
        }
    }
    await page.keyboard.press(key);
    await page.waitForTimeout(50);
}

async function desktop() {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const { page, errors } = await openPage(context);
    await page.keyboard.press('2');
    await inRound(page);
    await page.waitForTimeout(300);

    // F1 opens the panel over the picture; the game is paused while it is open.
    await page.keyboard.press('F1');
    check(await menuOpen(page), 'F1 opens the menu panel');
    const held = await page.evaluate(() => ({ paused: plix.paused, lines: plix.trace.length,
                                              dialog: document.getElementById('menu-panel').open }));
    await page.waitForTimeout(1500);
    const after = await page.evaluate(() => plix.trace.length);
    check(held.paused && held.dialog && after === held.lines,
          `the game is paused while the panel is open (${after - held.lines} trace lines in 1.5 s)`);
    check((await focused(page)) === 'Resume', `the focus is on the panel's first line (${await focused(page)})`);

    // Its labels and focus order, as a screen reader gets them.
    const snapshot = await page.locator('#menu-panel').ariaSnapshot();
    console.log('accessibility snapshot:\n' + snapshot);
    const named = [...snapshot.matchAll(/- button "([^"]*)"/g)].map((m) => m[1]);
    check(/^- dialog "MENU"/.test(snapshot) &&
          JSON.stringify(named) === JSON.stringify(['Resume', 'Sound ›', 'Display ›', 'Controls ›',
                                                    'Pause on focus loss on', 'Recordings ›',
                                                    'Screenshot', 'Keys help ›']),
          `the panel is a dialog named MENU, every line a button a screen reader names (${named.join(' | ')})`);
    const order = [];
    for (let i = 0; i < 10; ++i) {
        order.push(await focused(page));
        await page.keyboard.press('Tab');
    }
    const inside = await page.evaluate(() => document.getElementById('menu-panel').contains(document.activeElement));
    // After the last line Tab passes the browser's own stop, then the first line again.
    check(order.slice(0, 8).join(' | ') === named.join(' | ') && order[9] === 'Resume' && inside,
          `Tab goes through the lines in order and back to the first (${order.join(' | ')})`);
    await page.screenshot({ path: path.join(outputDir, 'menu-desktop.png') });

    // Up and Down move, Enter opens a page, Left lowers the volume, Esc goes up and closes.
    await page.keyboard.press('Home');
    await on(page, 'Sound');
    check((await lines(page)).join(' | ') === 'Sound on | Volume 100 % | Speaker clean',
          `the Sound page: ${(await lines(page)).join(' | ')}`);
    await on(page, 'Volume', 'ArrowLeft');
    const volume = await page.evaluate(() => plix.settings.volume);
    check(volume === 90 && (await lines(page)).includes('Volume 90 %'), `Left lowers the volume (${volume})`);
    await page.keyboard.press('Escape');
    check((await page.textContent('#menu-title')) === 'MENU', 'Esc goes back to the top page');
    await page.keyboard.press('Escape');
    check(await menuClosed(page), 'Esc on the top page closes the panel');
    const back = await page.evaluate(() => ({ id: document.activeElement.id, paused: plix.paused }));
    check(back.id === 'screen' && !back.paused, `the focus and the game come back (${back.id})`);

    // The ☰ button opens it too; Controls: rebind Turn left to z.
    await page.click('#menu');
    check(await menuOpen(page), 'the ☰ button opens the menu panel');
    await on(page, 'Controls');
    await on(page, 'Turn left');
    check((await page.textContent('#menu-help')).startsWith('press the key for Turn left'), 'Enter on Turn left awaits a key');
    await page.keyboard.press('F1');
    check((await page.textContent('#menu-note')).includes('own key') && (await page.evaluate(() => plix.menuOpen)),
          `F1 cannot be bound (${await page.textContent('#menu-note')})`);
    await page.keyboard.press('z');
    const rebound = await lines(page);
    check(rebound.includes('Turn left Ins, z'), `z turns left now (${rebound.find((l) => l.startsWith('Turn left'))})`);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await menuClosed(page);

    // Reloaded, the binding holds and plays.
    await page.reload();
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    const kept = await page.evaluate(() => plix.settings.keys);
    await page.keyboard.press('2');
    await inRound(page);
    await page.waitForTimeout(300);
    // An arrow in a round with the laptop keys off offers them; Enter takes them.
    await page.keyboard.press('ArrowLeft');
    const offer = await page.waitForSelector('#offer:not([hidden])', { timeout: 3000 }).then(() => true, () => false);
    await page.keyboard.press('Enter');
    const laptop = await page.evaluate(() => plix.settings.laptopKeys);
    const from2 = await page.evaluate(() => plix.trace.length);
    await page.keyboard.press('ArrowLeft');
    check(offer && laptop, `an arrow in a round offers the laptop keys; Enter takes them (${laptop})`);
    check(await turnedLeftSince(page, from2), 'then Left turns the racer left');

    const from = await page.evaluate(() => plix.trace.length);
    await page.keyboard.press('z');
    check(JSON.stringify(kept) === '["z=Ins"]' && await turnedLeftSince(page, from),
          `after a reload the binding holds (${JSON.stringify(kept)}) and z turns the racer left`);

    // Keys help and the screenshot.
    await page.keyboard.press('F1');
    await menuOpen(page);
    await on(page, 'Keys help');
    const help = await page.textContent('#menu-lines');
    check(help.includes('Keys of the game:') && help.includes('Keys of the page:') && !help.includes('Alt+Enter'),
          'Keys help lists the game\'s keys and the page\'s, not the window\'s');
    await page.keyboard.press('Escape');
    const [download] = await Promise.all([page.waitForEvent('download'), on(page, 'Screenshot')]);
    check(/^plix3d-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()) &&
          (await page.textContent('#menu-note')).includes(download.suggestedFilename()),
          `Screenshot downloads the game's screen (${download.suggestedFilename()})`);
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function wholePixels() {
    // A 1280 x 800 laptop's browser window leaves about 1280 x 709 to the page.
    const context = await browser.newContext({ viewport: { width: 1280, height: 709 } });
    const { page, errors } = await openPage(context);
    const size = () => page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { width: box.width, height: box.height, scale: plix.scale };
    });
    const before = await size();
    await page.keyboard.press('F1');
    await menuOpen(page);
    await on(page, 'Display');
    await on(page, 'Whole pixels');
    const whole = await size();
    check(!before.scale.whole && whole.scale.whole && whole.width === 640 && whole.height === 400,
          `whole pixels: ${before.width.toFixed(0)} x ${before.height.toFixed(0)} of uneven stripes ` +
          `becomes ${whole.width} x ${whole.height}, ${whole.scale.x} x ${whole.scale.y} blocks with borders`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.waitForTimeout(200);
    const full = await size();
    await page.reload();
    await page.waitForFunction(() => window.plix && window.plix.state === 'cover');
    check(full.width === 960 && full.height === 800 && (await page.evaluate(() => plix.settings.wholePixels)),
          `at 1280 x 800: ${full.width} x ${full.height} (${full.scale.x} x ${full.scale.y}), kept across a reload`);
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function damagedSetting() {
    const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
    await context.addInitScript(() => {
        if (!sessionStorage.getItem('seeded')) {
            sessionStorage.setItem('seeded', '1');
            localStorage.setItem('plix3d.settings',
                                 '{"sound":false,"volume":"loud","laptopKeys":true,"keys":["z=Ins"]}');
        }
    });
    const { page, errors, warnings } = await openPage(context);
    const settings = await page.evaluate(() => plix.settings);
    const about = warnings.filter((w) => w.includes('plix3d.settings'));
    check(settings.volume === 100 && settings.sound === false && settings.laptopKeys &&
          settings.keys[0] === 'z=Ins' && about.length === 1 && about[0].includes('volume'),
          `a damaged field falls back alone with one warning (${about.join('; ')})`);
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function pad() {
    const context = await browser.newContext({ viewport: { width: 960, height: 720 } });
    await installTestPad(context);
    const { page, errors } = await openPage(context);
    const press = padPresser(page);
    await press(9);
    await inRound(page);
    await press(16);
    check(await menuOpen(page), 'the pad\'s Guide button opens the panel');
    await press(13);
    await press(0);
    check((await page.textContent('#menu-title')) === 'SOUND', 'the d-pad moves and the bottom button chooses');
    await press(8);
    check((await page.textContent('#menu-title')) === 'MENU', 'Back goes up a page');
    // Rebind a pad button: Controls, Pad: Turn left, the right face button.
    await press(13);
    await press(13);
    await press(0);
    for (let i = 0; i < 12 && !(await focused(page)).startsWith('Pad: Turn left'); ++i) await press(13);
    await press(0);
    await press(1);
    const padKeys = await page.evaluate(() => plix.settings.pad);
    check(JSON.stringify(padKeys) === '["east=Ins"]', `a pad button is rebound by pressing it (${JSON.stringify(padKeys)})`);
    await press(16);
    check(await menuClosed(page), 'Guide closes the panel');
    const from = await page.evaluate(() => plix.trace.length);
    await press(1);
    check(await turnedLeftSince(page, from), 'the rebound button turns left');
    await press(9, 1300);
    check(await menuOpen(page), 'Start held a second opens the panel');
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

async function phone() {
    const context = await browser.newContext({
        viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const { page, errors } = await openPage(context);
    await page.tap('#cover');
    await page.waitForFunction(() => plix.presents > 5);
    await page.waitForTimeout(500);
    const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    const choice = await page.waitForSelector('#choose:not([hidden])', { timeout: 3000 }).then(() => true, () => false);
    check(choice, 'a tap on the title screen opens the level choice');
    await page.tap('#choose button[data-key="2"]');
    await inRound(page);
    await page.waitForTimeout(300);
    const zones = await page.evaluate(() => [...document.querySelectorAll('#thumbs button')].map((b) => {
        const r = b.getBoundingClientRect();
        return { width: r.width, height: r.height, top: r.top };
    }));
    const levelsShown = await page.evaluate(() => [...document.querySelectorAll('#touch .levels')]
        .some((row) => row.offsetParent !== null));
    check(zones.length === 2 && zones.every((z) => z.height >= 150 && z.width >= 150 && z.top >= box.y + box.height) &&
          !levelsShown,
          `upright, two large turn zones below the picture in a round (${zones.map((z) => `${z.width.toFixed(0)} x ${z.height.toFixed(0)}`).join(', ')}), no level buttons`);
    await page.screenshot({ path: path.join(outputDir, 'phone-thumbs.png') });
    const from = await page.evaluate(() => plix.trace.length);
    await page.tap('#thumbs button[data-key="Insert"]');
    check(await turnedLeftSince(page, from), 'the left thumb zone turns left');
    await page.tap('#menu');
    check(await menuOpen(page), 'the ☰ button opens the panel on a phone');
    await page.screenshot({ path: path.join(outputDir, 'menu-phone.png') });
    check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
    await context.close();
}

// PLIX_MENU_CASES=desktop,pad runs only those cases.
const kCases = { desktop, wholePixels, damagedSetting, pad, phone };
const chosen = (process.env.PLIX_MENU_CASES || '').split(',').filter(Boolean);
try {
    for (const [name, run] of Object.entries(kCases)) {
        if (chosen.length === 0 || chosen.includes(name)) await run();
    }
} finally {
    await browser.close();
    server.close();
}
console.log(`screenshots of the panel: ${path.join(outputDir, 'menu-desktop.png')}, ${path.join(outputDir, 'menu-phone.png')}`);
console.log(failures === 0 ? 'menu test passed' : `menu test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
