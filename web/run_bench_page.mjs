// plix_run_bench (bench/run_bench.cpp) built for a browser, run in a page of
// Debian's chromium: the page's own timing (its steady clock is the page's
// performance.now()) of the whole demo and the long run, printed as the
// program prints them natively and under node. bench/web_vs_native.py runs
// it turn about with those two.
//
//   node web/run_bench_page.mjs BENCH_PAGE_DIR [ARG ...]
//
// BENCH_PAGE_DIR is build/web-page/bench/page (cmake --build --preset
// web-page --target plix_run_bench_page); the ARGs go to the program.
import { chromium } from 'playwright-core';

import { servePage } from './serve.mjs';

const [pageDir, ...args] = process.argv.slice(2);
if (!pageDir) {
    console.error('usage: node run_bench_page.mjs BENCH_PAGE_DIR [ARG ...]');
    process.exit(2);
}

const server = await servePage(pageDir, 0);
const browser = await chromium.launch({
    executablePath: process.env.PLIX_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
});
let status = 1;
try {
    const page = await browser.newPage();
    const query = args.map((arg) => 'arg=' + encodeURIComponent(arg)).join('&');
    await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
    await page.waitForFunction(() => bench.status !== null, null,
                               { timeout: 600000, polling: 100 });
    const result = await page.evaluate(() => bench);
    for (const line of result.lines) console.log(line);
    status = result.status;
} finally {
    await browser.close();
    server.close();
}
process.exit(status);
