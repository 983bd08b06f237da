// A hidden tab pauses the game: Debian's chromium in a window (under Xvfb),
// the game in its first tab, a second tab opened in front of it and closed
// again, the way a player leaves the game and comes back.
//
// Chromium hides a tab only in a window, and keeps every page it drives
// through playwright visible; so this test drives the browser over its
// DevTools protocol itself (node's WebSocket where it has one, else the ws
// client that playwright-core carries).
//
// Chromium drops a key that comes before its renderer has first painted the
// page, or while the tab is hidden, and answers the protocol's key call all
// the same. The page puts its cover up as soon as the game's module is
// ready, which can be before that first paint; so the start key waits for
// the cover on screen, and the test then checks that the key started the run.
//
//   xvfb-run -a node web/hidden_tab_test.mjs PAGE_DIR
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { servePage } from './serve.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
    console.error('usage: xvfb-run -a node hidden_tab_test.mjs PAGE_DIR');
    process.exit(2);
}
if (!process.env.DISPLAY) {
    console.error('hidden_tab_test: no DISPLAY; run it under xvfb-run -a');
    process.exit(2);
}
const WebSocketClass = globalThis.WebSocket ??
    createRequire(import.meta.url)('playwright-core/lib/utilsBundle').ws;
// Longer than the unseen player racer lasts when the game runs on (3.9 s).
const kPauseMillis = 4500;

let failures = 0;
function check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures += 1;
}
const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

const server = await servePage(pageDir, 0);
const url = `http://127.0.0.1:${server.address().port}/?trace`;
const profile = mkdtempSync(path.join(os.tmpdir(), 'plix-hidden-'));
const browser = spawn(process.env.PLIX_CHROMIUM || '/usr/bin/chromium', [
    '--no-sandbox', '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--no-first-run',
    '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required', '--window-size=960,820',
    url,
], { stdio: 'ignore' });

// Waits until `probe` gives a true value, or fails after `timeout` ms.
async function until(probe, what, timeout = 20000) {
    const end = Date.now() + timeout;
    for (;;) {
        try {
            const value = await probe();
            if (value) return value;
        } catch (error) {
            // not there yet
        }
        if (Date.now() > end) throw new Error('timed out waiting for ' + what);
        await sleep(50);
    }
}

let socket = null;
// What the page shows of its run, for a failure's report (once connected).
let describePage = null;
try {
    const port = await until(() => readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0],
                             'the browser\'s DevTools port');
    const devtools = `http://127.0.0.1:${port}`;
    const game = await until(async () => (await (await fetch(`${devtools}/json/list`)).json())
        .find((target) => target.type === 'page' && target.url.startsWith(url.slice(0, -7))), 'the game\'s tab');

    socket = new WebSocketClass(game.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = () => reject(new Error('cannot reach the game\'s tab'));
    });
    let lastId = 0;
    const pending = new Map();
    socket.onmessage = (message) => {
        const reply = JSON.parse(typeof message.data === 'string' ? message.data : message.data.toString());
        pending.get(reply.id)?.(reply);
        pending.delete(reply.id);
    };
    const send = (method, params = {}) => new Promise((resolve) => {
        lastId += 1;
        pending.set(lastId, resolve);
        socket.send(JSON.stringify({ id: lastId, method, params }));
    });
    // The value of `expression`; a promise's once it has settled.
    const evaluate = async (expression) => {
        const reply = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (reply.error || reply.result.exceptionDetails) throw new Error(expression + ' failed');
        return reply.result.result.value;
    };
    const press = async (key, code, keyCode) => {
        for (const type of ['keyDown', 'keyUp']) {
            await send('Input.dispatchKeyEvent', { type, key, code, text: type === 'keyDown' ? key : undefined,
                                                   windowsVirtualKeyCode: keyCode });
        }
    };
    const traceHas = (source, what, timeout) => until(() => evaluate(
        `plix.trace.some((line) => { const e = JSON.parse(line); return ${source}; })`), what, timeout);

    describePage = () => evaluate(
        '({ state: plix.state, paused: plix.paused, hidden: document.hidden, focused: document.hasFocus(), ' +
        'trace: plix.trace.length })');

    await until(() => evaluate("window.plix && plix.state === 'cover'"), 'the start cover');
    // The cover on screen: the tab shown, its first contentful frame
    // presented, and two frames made since the cover went up (the renderer
    // no longer holds its frames back).
    await until(() => evaluate(
        '!document.hidden && ' +
        "performance.getEntriesByType('paint').some((entry) => entry.name === 'first-contentful-paint') && " +
        'new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))); ' +
        'setTimeout(() => resolve(false), 1000); })'), 'the start cover on screen');
    // "2" on the cover starts the page and chooses Average with sound. The
    // protocol answers a key once the page has handled it (or once chromium
    // has dropped it): the run has started by then, or never will.
    await press('2', 'Digit2', 50);
    const started = await evaluate('({ state: plix.state, paused: plix.paused })');
    if (started.state !== 'running') {
        throw new Error(`the start key did not reach the page (still in its ${started.state} state)`);
    }
    if (started.paused) throw new Error('the run paused as it started');
    await traceHas("e.ev === 'round' && e.level === 50", 'round 1');
    await sleep(300);

    const other = await (await fetch(`${devtools}/json/new?about:blank`, { method: 'PUT' })).json();
    await until(() => evaluate('document.hidden'), 'the game\'s tab to be hidden', 5000);
    await sleep(100);
    check(await evaluate('plix.paused'), 'a second tab in front hides the game\'s tab, and the page pauses');
    const before = await evaluate(
        '({ lines: plix.trace.length, samples: plix.samples, last: JSON.parse(plix.trace[plix.trace.length - 1]) })');
    await sleep(kPauseMillis);
    const during = await evaluate('({ lines: plix.trace.length, samples: plix.samples })');
    check(during.lines === before.lines && during.samples === before.samples,
          `nothing is played while hidden (${during.lines - before.lines} trace lines, ` +
          `${during.samples - before.samples} samples in ${kPauseMillis} ms)`);

    await fetch(`${devtools}/json/close/${other.id}`);
    await until(() => evaluate('!document.hidden && !plix.paused'), 'the shown tab to resume', 5000);
    await until(() => evaluate(`plix.trace.length > ${before.lines + 5}`), 'the round to go on', 10000);
    const after = await evaluate(`plix.trace.slice(${before.lines}).map((line) => JSON.parse(line))`);
    const gap = after[0].ms - before.last.ms;
    // A loaded machine may hold the page up a little on its own; the pause
    // itself adds nothing.
    check(gap >= 0 && gap < 1500 && !after.slice(0, 5).some((e) => e.ev === 'crash' || e.ev === 'idle'),
          `shown again, the round goes on where it was (${gap} ms of game time across ${kPauseMillis} ms hidden)`);
    const errors = await evaluate('plix.state');
    check(errors === 'running', 'the game is still running');
} catch (error) {
    check(false, error.message);
    if (describePage) {
        const shown = await Promise.race([describePage().catch((failure) => failure.message),
                                          sleep(2000).then(() => 'no answer')]);
        console.log('the page: ' + JSON.stringify(shown));
    }
} finally {
    socket?.close();
    browser.kill();
    await new Promise((resolve) => (browser.exitCode !== null ? resolve() : browser.once('exit', resolve)));
    server.close();
    // Chromium's helper processes may still be writing to the profile for a
    // moment after the browser itself has gone: try again, and leave the
    // folder behind (said so) rather than fail the test over it.
    try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
        console.log(`note: the browser profile ${profile} was left behind (${error.code})`);
    }
}
console.log(failures === 0 ? 'hidden tab test passed' : `hidden tab test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
