// The library's and the share links' modules under node, without a
// browser: what a recording says of its run (as plix3d --recordings reads
// it), the end page's result line, and links packed and unpacked, damaged
// ones refused with the page's line.
//
//   node web/library_modules_test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { resultWords } from './end_page.js';
import { gameTimeText, summarize } from './library.js';
import { kLinkLimit, packRecording, unpackFragment } from './share.js';

const kExample = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'docs',
                                        'example.replay'));

test('a recording says its last round\'s level and round, its length and its scores', () => {
    const kCases = [
        // The autopilot's Beginners match: two rounds, the end line at tick 22760.
        [kExample.toString(), { level: 49, round: 2, ticks: 22760, scores: { you: 2, computer: 1 } }],
        // Cut before its end: the last event's tick, no scores; CR LF, blanks and comments.
        ['plix3d-replay 1\r\nround 1 50 22 7 0\r\n# note 99999\r\n  key 3 Ins 10 12  \r\n',
         { level: 50, round: 1, ticks: 12, scores: null }],
        ['plix3d-replay 1\nround 1 51 22 7 5\nround 4 51 22 8 900\ntime 9 100 950\n' +
             'end ended 0 3 0f6e56838b807bcf 10 20 1000\n',
         { level: 51, round: 4, ticks: 1000, scores: { you: 0, computer: 3 } }],
        // No round set up: not kept.
        ['plix3d-replay 1\nkey 1 Esc 0 0\nend ended 0 0 0f6e56838b807bcf 1 0 4\n', null],
        ['', null],
    ];
    for (const [text, expected] of kCases) {
        assert.deepEqual(summarize(text), expected, JSON.stringify(text.slice(0, 40)));
    }
});

test('game time reads as plix3d --recordings writes it', () => {
    // 2048 / 1193182 s a tick: 582.6 ticks a second.
    const kCases = [[0, '00:00'], [582, '00:00'], [583, '00:01'], [22760, '00:39'],
                    [34950, '00:59'], [34958, '01:00'], [2097408, '1:00:00'], [20974080, '10:00:00']];
    for (const [ticks, text] of kCases) assert.equal(gameTimeText(ticks), text, String(ticks));
});

test('the end page\'s result: level, round and scores, the recording\'s for a replay that differed', () => {
    const summary = summarize(kExample.toString());
    const kCases = [
        [[summary, null, false], 'Level 1 Beginners, round 2 · you 2, computer 1'],
        [[summary, 'a.replay', true], 'Level 1 Beginners, round 2 · you 2, computer 1'],
        [[summary, 'a.replay', false], 'The recorded run: Level 1 Beginners, round 2 · you 2, computer 1'],
        [[{ level: 50, round: 3, ticks: 0, scores: null }, null, false], 'Level 2 Average, round 3'],
        [[null, null, false], ''],
    ];
    for (const [[given, replay, agreed], text] of kCases) {
        assert.equal(resultWords(given, replay, agreed), text, `${replay} ${agreed}`);
    }
});

test('a link carries its recording byte for byte, in a versioned fragment of base64url', async () => {
    const fragment = await packRecording(kExample);
    assert.match(fragment, /^replay=1\.[A-Za-z0-9_-]+$/);
    assert.ok(fragment.length < kExample.length, `${fragment.length} of ${kExample.length}`);
    const link = await unpackFragment('#' + fragment);
    assert.deepEqual(Buffer.from(link.bytes), kExample);
    // The address of another page's fragment is no link at all.
    assert.equal(await unpackFragment('#top'), null);
    assert.equal(await unpackFragment(''), null);
});

test('a damaged or foreign link gives the page\'s line on what is wrong', async () => {
    const fragment = await packRecording(kExample);
    const data = fragment.slice('replay=1.'.length);
    const gzipped = (text) => zlib.gzipSync(text).toString('base64url');
    const flipped = data.slice(0, 40) + (data[40] === 'A' ? 'B' : 'A') + data.slice(41);
    const kCases = [
        [fragment.slice(0, fragment.length - 30), 'The replay link is cut or damaged: its data does not unpack.'],
        [fragment.slice(0, 30), 'The replay link is cut or damaged: its data does not unpack.'],
        ['replay=1.' + flipped, 'The replay link is cut or damaged: its data does not unpack.'],
        ['replay=1.', 'The replay link is cut or damaged: its data does not unpack.'],
        ['replay=2.' + data, 'The replay link is of format 2; this page reads format 1.'],
        ['replay=' + data, 'The replay link is damaged: it has no format version.'],
        ['replay=1.' + data.slice(0, 20) + '+/=' + data.slice(20), 'The replay link is damaged: its data is not base64url.'],
        ['replay=1.' + data.slice(0, 41), 'The replay link is cut or damaged: its data does not unpack.'],
        ['replay=1.' + gzipped('hello, this is no recording\n'), 'The replay link holds no recording.'],
        ['replay=1.' + gzipped(''), 'The replay link holds no recording.'],
        // A little link that would unpack to more than a recording may hold.
        ['replay=1.' + zlib.gzipSync(Buffer.alloc(65 * 1024 * 1024, 'plix3d-replay ')).toString('base64url'),
         'The replay link unpacks to more than a recording may hold.'],
    ];
    for (const [hash, problem] of kCases) {
        assert.deepEqual(await unpackFragment('#' + hash), { problem }, hash.slice(0, 60));
    }
});
