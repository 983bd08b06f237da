// Serves the built page on 127.0.0.1 only, for a local browser and for the
// browser test. Every file comes from the page's own folder; nothing else
// is reachable.
//
//   node web/serve.mjs [PAGE_DIR [PORT]]     (defaults: build/web-page/page, 8123)
import { existsSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
};

// Starts serving `pageDir` on `port` (0: any free port); resolves to the server.
export function servePage(pageDir, port) {
    const root = path.resolve(pageDir);
    const server = http.createServer((request, response) => {
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
        } catch (error) {
            name = '';
        }
        const file = path.join(root, name === '/' ? 'index.html' : name);
        if (!file.startsWith(root + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, {
            'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
            'Cache-Control': 'no-cache',
        });
        response.end(readFileSync(file));
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const pageDir = process.argv[2] || path.join(here, '..', 'build', 'web-page', 'page');
    const port = parseInt(process.argv[3] || '8123', 10);
    const server = await servePage(pageDir, port);
    console.log(`PLIX-3D: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
