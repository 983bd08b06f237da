// The page server run as the user runs it, on a page folder of its own:
// what it serves and refuses, that no failed read ends it, that no folder
// swapped for a link leads it out of its folder, that it sends a large file
// in little memory, and that a bad command line stops it at once with one
// line.
//
//   node web/serve_test.mjs
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import {
    chmodSync,
    closeSync,
    copyFileSync,
    mkdirSync,
    mkdtempSync,
    openSync,
    readFileSync,
    rmSync,
    symlinkSync,
    truncateSync,
    writeFileSync,
    writeSync,
} from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const serverScript = path.join(path.dirname(fileURLToPath(import.meta.url)), 'serve.mjs');
const scratch = mkdtempSync(path.join(os.tmpdir(), 'plix-serve-'));
// Every user may look into it, for the case run as nobody.
chmodSync(scratch, 0o755);
const started = [];
after(() => {
    for (const server of started) server.kill();
    rmSync(scratch, { recursive: true, force: true });
});

// A page folder beside a folder outside it, with links out of the page and
// one within it.
function makePage(name) {
    const top = path.join(scratch, name);
    const page = path.join(top, 'page');
    const outside = path.join(top, 'outside');
    mkdirSync(path.join(page, 'sub'), { recursive: true });
    mkdirSync(outside);
    writeFileSync(path.join(page, 'index.html'), '<p>index</p>');
    writeFileSync(path.join(page, 'page.js'), 'page();');
    writeFileSync(path.join(page, 'plix3d.wasm'), 'wasm');
    writeFileSync(path.join(page, 'manifest.webmanifest'), '{}');
    writeFileSync(path.join(page, 'plix3d.svg'), '<svg/>');
    writeFileSync(path.join(page, 'sub', 'inner.txt'), 'inner');
    writeFileSync(path.join(outside, 'secret.txt'), 'secret');
    symlinkSync('/', path.join(page, 'rootlink'));
    symlinkSync(outside, path.join(page, 'outlink'));
    symlinkSync(path.join(outside, 'secret.txt'), path.join(page, 'secret.txt'));
    symlinkSync('page.js', path.join(page, 'alias.js'));
    symlinkSync('nowhere', path.join(page, 'dangling.js'));
    spawnSync('mkfifo', [path.join(page, 'fifo')]);
    return page;
}

// Starts `command` serving `page` on a free port; resolves to the port once
// it says where it listens.
function startServer(page, command = [process.execPath, serverScript]) {
    const server = spawn(command[0], [...command.slice(1), page, '0'], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    started.push(server);
    return new Promise((resolve, reject) => {
        let output = '';
        server.stdout.on('data', (chunk) => {
            output += chunk;
            const port = output.match(/127\.0\.0\.1:(\d+)\//);
            if (port) resolve({ server, port: Number(port[1]) });
        });
        server.on('exit', (status) => reject(new Error(`the server exited with ${status}`)));
    });
}

// GET of `rawPath` exactly as written (no client-side tidying of dot-dots).
function get(port, rawPath, headers = {}) {
    return new Promise((resolve, reject) => {
        const request = http.get({ host: '127.0.0.1', port, path: rawPath, headers }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () =>
                resolve({
                    status: response.statusCode,
                    type: response.headers['content-type'],
                    tag: response.headers.etag,
                    body: Buffer.concat(chunks).toString(),
                }),
            );
        });
        request.on('error', reject);
    });
}

async function assertStillServing(port) {
    assert.equal((await get(port, '/')).status, 200, 'the server no longer answers');
}

test('serves the regular files of its folder and nothing else', async () => {
    const { port } = await startServer(makePage('requests'));
    const cases = [
        ['/', 200, '<p>index</p>', 'text/html; charset=utf-8'],
        ['/page.js', 200, 'page();', 'text/javascript; charset=utf-8'],
        ['/sub/inner.txt', 200, 'inner', 'application/octet-stream'],
        ['/plix3d.wasm', 200, 'wasm', 'application/wasm'],
        ['/manifest.webmanifest', 200, '{}', 'application/manifest+json'],
        ['/plix3d.svg', 200, '<svg/>', 'image/svg+xml'],
        ['/alias.js', 200, 'page();', 'text/javascript; charset=utf-8'],
        ['/missing.js', 404],
        ['/dangling.js', 404],
        ['/sub', 404],
        ['/sub/', 404],
        ['/fifo', 404],
        // Links out of the folder, and paths that climb out of it.
        ['/rootlink/etc/passwd', 404],
        ['/outlink/secret.txt', 404],
        ['/secret.txt', 404],
        ['/../outside/secret.txt', 404],
        ['/%2e%2e/outside/secret.txt', 404],
        ['/sub/..%2f..%2foutside/secret.txt', 404],
        ['/page.js%00.html', 404],
        ['/%E0%A4%A', 400],
    ];
    for (const [rawPath, status, body, type] of cases) {
        const answer = await get(port, rawPath);
        assert.equal(answer.status, status, rawPath);
        if (body !== undefined) assert.equal(answer.body, body, rawPath);
        if (type !== undefined) assert.equal(answer.type, type, rawPath);
        if (status !== 200) assert.ok(!answer.body.includes('secret'), rawPath);
    }
    await assertStillServing(port);
});

test('answers 304 for a file the client holds unchanged', async () => {
    const page = makePage('versions');
    const { port } = await startServer(page);
    const first = await get(port, '/page.js');
    assert.match(first.tag ?? '', /^W\/"[0-9a-f]+-[0-9a-f]+"$/);
    const cases = [
        [first.tag, 304, ''],
        ['W/"0-0"', 200, 'page();'],
    ];
    for (const [held, status, body] of cases) {
        const answer = await get(port, '/page.js', { 'If-None-Match': held });
        assert.equal(answer.status, status, held);
        assert.equal(answer.body, body, held);
    }
    // A changed file is a new version.
    writeFileSync(path.join(page, 'page.js'), 'page(2);');
    const changed = await get(port, '/page.js', { 'If-None-Match': first.tag });
    assert.equal(changed.status, 200);
    assert.equal(changed.body, 'page(2);');
    assert.notEqual(changed.tag, first.tag);
});

test('keeps serving while a file it is asked for comes and goes', async () => {
    const page = makePage('churn');
    const { server, port } = await startServer(page);
    // Another process writes and deletes the file as fast as it can, so that
    // it vanishes between the server's look-up and its read.
    const churnFile = path.join(page, 'churn.js');
    const churn = spawn(process.execPath, [
        '-e',
        `const fs = require('node:fs');
         for (;;) { try { fs.writeFileSync(${JSON.stringify(churnFile)}, 'x'.repeat(65536));
                          fs.unlinkSync(${JSON.stringify(churnFile)}); } catch {} }`,
    ]);
    started.push(churn);
    try {
        for (let i = 0; i < 1500; ++i) {
            const answer = await get(port, '/churn.js');
            assert.ok([200, 404].includes(answer.status), `status ${answer.status}`);
        }
        assert.equal(server.exitCode, null);
    } finally {
        churn.kill();
    }
    await assertStillServing(port);
});

test('never serves a file from outside its folder while a folder inside is swapped for a link', async () => {
    const page = makePage('swap');
    const outside = path.join(path.dirname(page), 'outside');
    const swapped = path.join(page, 'swapped');
    mkdirSync(swapped);
    writeFileSync(path.join(swapped, 'file.txt'), 'inside');
    writeFileSync(path.join(outside, 'file.txt'), 'secret');
    const { port } = await startServer(page);
    // Another process turns the folder into a link out of the page and back
    // as fast as it can, for at most 20 s, so that it changes between any
    // two steps of the server's look-up.
    const swapper = spawn(process.execPath, [
        '-e',
        `const fs = require('node:fs');
         const [folder, away, outside] = ${JSON.stringify([swapped, `${swapped}.away`, outside])};
         for (const end = Date.now() + 20000; Date.now() < end;) {
             fs.renameSync(folder, away);
             fs.symlinkSync(outside, folder);
             fs.unlinkSync(folder);
             fs.renameSync(away, folder);
         }`,
    ]);
    started.push(swapper);
    const seen = { 200: 0, 404: 0 };
    const leaks = [];
    try {
        // Eight clients at once, 4000 requests or 3 s in all.
        const end = Date.now() + 3000;
        let left = 4000;
        const client = async () => {
            while (left > 0 && Date.now() < end && leaks.length === 0) {
                --left;
                const answer = await get(port, '/swapped/file.txt');
                assert.ok([200, 404].includes(answer.status), `status ${answer.status}`);
                ++seen[answer.status];
                if (answer.status === 200 && answer.body !== 'inside') leaks.push(answer.body);
            }
        };
        await Promise.all(Array.from({ length: 8 }, client));
        assert.equal(swapper.exitCode, null, 'the swapping process stopped early');
    } finally {
        swapper.kill();
    }
    assert.deepEqual(leaks, [], `served from outside after ${seen[200] + seen[404]} requests`);
    assert.ok(seen[200] > 0, 'the file was never served');
    await assertStillServing(port);
});

// The peak of a process's resident memory, in bytes.
function peakMemory(pid) {
    const peak = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmHWM:\s+(\d+) kB$/m);
    return Number(peak[1]) * 1024;
}

// GET of `rawPath` whose body is checked as it arrives against `expected`
// (the bytes from an offset on, as a Buffer) and not kept; resolves to the
// status, the body's length and the offset of its first wrong byte (-1:
// none).
function getChecked(port, rawPath, expected) {
    return new Promise((resolve, reject) => {
        const request = http.get({ host: '127.0.0.1', port, path: rawPath }, (response) => {
            let length = 0;
            let wrong = -1;
            response.on('data', (chunk) => {
                if (wrong < 0 && !chunk.equals(expected(length, chunk.length))) wrong = length;
                length += chunk.length;
            });
            response.on('end', () => resolve({ status: response.statusCode, length, wrong }));
            response.on('error', reject);
        });
        request.on('error', reject);
    });
}

test('sends a large file to several clients at once in little memory', async () => {
    const page = makePage('large');
    const size = 512 * 1024 * 1024;
    // A sparse file, zero but for a few marks spread over it, so that a
    // byte out of place shows.
    const file = path.join(page, 'large.bin');
    writeFileSync(file, '');
    truncateSync(file, size);
    const marks = [0, 1, 65535, 200_000_003, size - 7].map((offset) => [offset, Buffer.from(`@${offset}`)]);
    const descriptor = openSync(file, 'r+');
    for (const [offset, mark] of marks) writeSync(descriptor, mark, 0, Math.min(mark.length, size - offset), offset);
    closeSync(descriptor);
    const zeros = Buffer.alloc(1024 * 1024);
    const expected = (offset, length) => {
        const near = marks.filter(([at, mark]) => at < offset + length && at + mark.length > offset);
        if (near.length === 0 && length <= zeros.length) return zeros.subarray(0, length);
        const bytes = Buffer.alloc(length);
        for (const [at, mark] of near) mark.copy(bytes, Math.max(0, at - offset), Math.max(0, offset - at));
        return bytes;
    };
    const { server, port } = await startServer(page);
    const before = peakMemory(server.pid);
    const answers = await Promise.all(Array.from({ length: 4 }, () => getChecked(port, '/large.bin', expected)));
    for (const answer of answers) assert.deepEqual(answer, { status: 200, length: size, wrong: -1 });
    const peak = peakMemory(server.pid);
    const mib = (bytes) => `${Math.round(bytes / (1024 * 1024))} MiB`;
    console.log(`# peak memory ${mib(before)} at start, ${mib(peak)} after 4 x ${mib(size)}`);
    // Well below one file's size: no file is held whole.
    assert.ok(peak < before + size / 4, `peak memory ${mib(peak)} from ${mib(before)} at start`);
    await assertStillServing(port);
});

// Root reads a mode-000 file anyway: the server then runs as nobody, given a
// way to drop to that user.
function unprivilegedCommand() {
    if (process.getuid() !== 0) return [process.execPath];
    const drop = ['setpriv', '--reuid', 'nobody', '--regid', 'nogroup', '--clear-groups'];
    const probe = spawnSync(drop[0], [...drop.slice(1), process.execPath, '-e', '']);
    return probe.status === 0 ? [...drop, process.execPath] : null;
}

test('answers 403 for a file it may not read, and keeps serving', async (t) => {
    const command = unprivilegedCommand();
    if (command === null) {
        t.skip('running as root without setpriv to run the server as nobody');
        return;
    }
    const page = makePage('unreadable');
    writeFileSync(path.join(page, 'locked.js'), 'locked');
    chmodSync(path.join(page, 'locked.js'), 0o000);
    // Its own copy, where nobody may read it.
    const script = path.join(scratch, 'serve.mjs');
    copyFileSync(serverScript, script);
    const { port } = await startServer(page, [...command, script]);
    const answer = await get(port, '/locked.js');
    assert.equal(answer.status, 403);
    assert.equal(answer.body, '');
    await assertStillServing(port);
});

test('refuses a bad port or page folder at start with one line', async () => {
    const page = makePage('start');
    const file = path.join(page, 'page.js');
    const busy = net.createServer();
    await new Promise((resolve) => busy.listen(0, '127.0.0.1', resolve));
    const busyPort = String(busy.address().port);
    const cases = [
        [page, '8123x', /the port must be a whole number from 0 to 65535, not '8123x'/],
        [page, '65536', /not '65536'/],
        [page, '-1', /not '-1'/],
        [page, '0x50', /not '0x50'/],
        [page, '80.5', /not '80.5'/],
        [page, '', /not ''/],
        [path.join(scratch, 'missing'), '0', /cannot serve .*missing: no such folder/],
        [file, '0', /cannot serve .*page\.js: not a folder/],
        [page, busyPort, new RegExp(`127\\.0\\.0\\.1:${busyPort}: the port is in use`)],
    ];
    try {
        for (const [folder, port, message] of cases) {
            const run = spawnSync(process.execPath, [serverScript, folder, port], {
                encoding: 'utf8',
                timeout: 5000,
            });
            const what = `${folder} ${port}`;
            assert.equal(run.signal, null, `${what}: still serving after 5 s`);
            assert.notEqual(run.status, 0, what);
            assert.equal(run.stdout, '', what);
            assert.match(run.stderr, /^serve: [^\n]*\n$/, what);
            assert.match(run.stderr, message, what);
        }
    } finally {
        busy.close();
    }
});
