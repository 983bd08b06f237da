// Serves the built page on 127.0.0.1 only, for a local browser and for the
// browser test. Only regular files whose real path lies inside the page's
// own folder are served; a link out of it, a file that cannot be read or one
// that vanished is answered with an error status, and the server keeps
// serving. Files are sent a piece at a time, so that memory stays small
// whatever their size.
//
//   node web/serve.mjs [PAGE_DIR [PORT]]     (defaults: build/web-page/page, 8123)
import { constants } from 'node:fs';
import { open, readlink, realpath, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';
import { fileURLToPath } from 'node:url';

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
};

// The size of the pieces a file is read and sent in.
const kPieceSize = 64 * 1024;

// A request's answer, as a status alone or an open file to send.
class Answer {
    constructor(status, file = null, size = 0, type = null, tag = null) {
        this.status = status;
        this.file = file;  // a FileHandle the answer owns until it is sent
        this.size = size;
        this.type = type;
        this.tag = tag;  // the file's version, for the ETag header
    }
}

// The status of a failed look-up or read: what is not there is 404, what
// may not be read 403, anything else 500.
function statusOf(error) {
    if (['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG'].includes(error.code)) return 404;
    if (['EACCES', 'EPERM'].includes(error.code)) return 403;
    return 500;
}

// The path of the file `handle` has open, as the system gives it: the file
// actually opened, whatever was swapped along its path meanwhile.
function openedPath(handle) {
    return readlink(`/proc/self/fd/${handle.fd}`);
}

// The file `urlPath` names in the folder whose real path is `root`.
async function answer(root, urlPath) {
    const inside = root.endsWith(path.sep) ? root : root + path.sep;
    let name;
    try {
        name = decodeURIComponent(urlPath);
    } catch (error) {
        return new Answer(400);
    }
    if (name.includes('\0')) return new Answer(404);
    // Both the path and its real path must stay inside the folder: no
    // dot-dot out of it, and no link inside it leading elsewhere.
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(inside)) return new Answer(404);
    let handle;
    try {
        const real = await realpath(file);
        if (!real.startsWith(inside)) return new Answer(404);
        // A folder on the way may have been swapped for a link since, so
        // the file opened is judged by its own path, and it is the one
        // checked and sent.
        handle = await open(real, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK);
        if (!(await openedPath(handle)).startsWith(inside)) {
            await handle.close();
            return new Answer(404);
        }
        const info = await handle.stat();
        if (!info.isFile()) {
            await handle.close();
            return new Answer(404);
        }
        // Its size and modification time name the file's version: a browser
        // (or the page's service worker) asks again with it and gets 304
        // while the file is unchanged.
        const tag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
        return new Answer(200, handle, info.size, kTypes[path.extname(real)] || 'application/octet-stream', tag);
    } catch (error) {
        await handle?.close().catch(() => {});
        const status = statusOf(error);
        if (status === 500) console.error(`serve: ${urlPath}: ${error.message}`);
        return new Answer(status);
    }
}

// The first `size` bytes of the open file `handle`, a piece at a time; a
// file that shrank meanwhile is an error, so that the answer is cut off
// rather than ended short as if whole.
async function* fileBytes(handle, size) {
    for (let position = 0; position < size; ) {
        const length = Math.min(kPieceSize, size - position);
        const { bytesRead, buffer } = await handle.read(Buffer.allocUnsafe(length), 0, length, position);
        if (bytesRead === 0) throw new Error('the file shrank while it was sent');
        position += bytesRead;
        yield buffer.subarray(0, bytesRead);
    }
}

// The errors of a client that went away before its answer was sent.
const kClientGone = ['ERR_STREAM_PREMATURE_CLOSE', 'ECONNRESET', 'EPIPE'];

// Sends `result` for `request`: its status alone, 304 where the client holds
// the file's version, or the file's bytes, read as the client takes them.
async function send(request, response, result) {
    if (result.file === null) {
        response.writeHead(result.status);
        response.end();
        return;
    }
    const headers = { 'Content-Type': result.type, 'Cache-Control': 'no-cache', ETag: result.tag };
    if (request.headers['if-none-match'] === result.tag) {
        response.writeHead(304, headers);
        response.end();
        return;
    }
    response.writeHead(result.status, headers);
    if (request.method === 'HEAD') {
        response.end();
        return;
    }
    await pipeline(fileBytes(result.file, result.size), response);
}

// Fails with one line where the system does not tell the path of an open
// file (no /proc): no file could be checked, so none would be served.
async function checkOpenedPaths(pageDir, root) {
    let handle;
    try {
        handle = await open(root, constants.O_RDONLY | constants.O_DIRECTORY);
        if ((await openedPath(handle)) === root) return;
    } catch {
        // Told below, as for a path that does not match.
    } finally {
        await handle?.close().catch(() => {});
    }
    throw new Error(`cannot serve ${pageDir}: the system does not tell the path of an open file (/proc/self/fd)`);
}

// Starts serving `pageDir` on `port` (0: any free port); resolves to the
// server, or rejects with an Error whose message is one line fit for the
// user (no such folder, not a folder, the port taken).
export async function servePage(pageDir, port) {
    let root;
    try {
        root = await realpath(pageDir);
    } catch (error) {
        const reason = error.code === 'ENOENT' ? 'no such folder' : error.message;
        throw new Error(`cannot serve ${pageDir}: ${reason}`);
    }
    if (!(await stat(root)).isDirectory()) throw new Error(`cannot serve ${pageDir}: not a folder`);
    await checkOpenedPaths(pageDir, root);
    const server = http.createServer(async (request, response) => {
        let result;
        try {
            result = await answer(root, new URL(request.url, 'http://127.0.0.1').pathname);
        } catch (error) {
            console.error(`serve: ${request.url}: ${error.message}`);
            result = new Answer(500);
        }
        try {
            await send(request, response, result);
        } catch (error) {
            if (!kClientGone.includes(error.code)) console.error(`serve: ${request.url}: ${error.message}`);
            response.destroy();
        } finally {
            await result.file?.close().catch(() => {});
        }
    });
    return new Promise((resolve, reject) => {
        const refuse = (error) => {
            const reason = error.code === 'EADDRINUSE' ? 'the port is in use' : error.message;
            reject(new Error(`cannot listen on 127.0.0.1:${port}: ${reason}`));
        };
        server.once('error', refuse);
        server.listen(port, '127.0.0.1', () => {
            // Once listening, a failure is told and serving goes on.
            server.off('error', refuse);
            server.on('error', (error) => console.error(`serve: ${error.message}`));
            resolve(server);
        });
    });
}

// The port of the command line: a whole number 0..65535 in decimal digits.
export function parsePort(text) {
    if (!/^[0-9]{1,5}$/.test(text) || Number(text) > 65535) return null;
    return Number(text);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const pageDir = process.argv[2] || path.join(here, '..', 'build', 'web-page', 'page');
    const portText = process.argv[3] ?? '8123';
    const port = parsePort(portText);
    if (port === null) {
        console.error(`serve: the port must be a whole number from 0 to 65535, not '${portText}'`);
        process.exit(1);
    }
    try {
        const server = await servePage(pageDir, port);
        console.log(`PLIX-3D: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
    } catch (error) {
        console.error(`serve: ${error.message}`);
        process.exit(1);
    }
}
