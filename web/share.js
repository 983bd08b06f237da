// A run shared as a link: the recording's text gzip-compressed in the page
// (the browser's CompressionStream), base64url, in the address's fragment
// as #replay=1.DATA. The fragment never goes to the server. gzip rather
// than raw deflate for its check: its CRC-32 and length find a link that
// was cut or changed.
//
// A link holds at most kLinkLimit characters of fragment; a run whose
// fragment would be longer is offered as a download instead.

// The fragment's format: the version, then a dot, then the data.
export const kLinkVersion = '1';
const kLinkKey = 'replay=';
// The most a link's fragment holds, "replay=1." included: about 24 kB of
// compressed recording, well within what browsers and messengers carry.
export const kLinkLimit = 32000;
// The most a link may unpack to: what a recording may hold (as plix3d reads it).
const kRecordingBytes = 64 * 1024 * 1024;
const kRecordingStart = 'plix3d-replay ';

function toBase64url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of base64url `text` (of its alphabet, no padding).
function fromBase64url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

// All of `stream`'s bytes, or null past `limit` of them (the stream then cancelled).
async function readAll(stream, limit) {
    const reader = stream.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        length += value.length;
        if (length > limit) {
            reader.cancel().catch(() => {});
            return null;
        }
        chunks.push(value);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
    }
    return bytes;
}

// The fragment (without "#") of a link to the recording `bytes`.
export async function packRecording(bytes) {
    const packed = await readAll(
        new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip')), Infinity);
    return kLinkKey + kLinkVersion + '.' + toBase64url(packed);
}

// What the address's fragment `hash` (with or without its "#") holds: null
// where it is no replay link; else { bytes } of the recording, or
// { problem }, the page's line on what is wrong with the link.
export async function unpackFragment(hash) {
    const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
    if (!fragment.startsWith(kLinkKey)) return null;
    const rest = fragment.slice(kLinkKey.length);
    const dot = rest.indexOf('.');
    const version = dot < 0 ? rest : rest.slice(0, dot);
    if (dot < 0 || !/^[0-9]+$/.test(version)) {
        return { problem: 'The replay link is damaged: it has no format version.' };
    }
    if (version !== kLinkVersion) {
        return { problem: `The replay link is of format ${version.slice(0, 12)}; ` +
                          `this page reads format ${kLinkVersion}.` };
    }
    const data = rest.slice(dot + 1);
    if (!/^[A-Za-z0-9_-]*$/.test(data)) {
        return { problem: 'The replay link is damaged: its data is not base64url.' };
    }
    let bytes;
    try {
        // Base64 never leaves one character over: such a link was cut.
        if (data.length % 4 === 1) throw new Error('cut');
        const packed = fromBase64url(data);
        bytes = await readAll(
            new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip')),
            kRecordingBytes);
    } catch {
        return { problem: 'The replay link is cut or damaged: its data does not unpack.' };
    }
    if (bytes === null) {
        return { problem: 'The replay link unpacks to more than a recording may hold.' };
    }
    const start = new TextDecoder().decode(bytes.subarray(0, 64)).replace(/^\uFEFF/, '');
    if (!start.startsWith(kRecordingStart)) {
        return { problem: 'The replay link holds no recording.' };
    }
    return { bytes };
}

// Shares the recording `bytes` (named `name`) as a link to this page: on
// the system's share sheet where the browser has one, else copied to the
// clipboard. The promise gives the page's line on what became of it, and
// `tooLong` where the run is too long for a link.
export async function shareLink(bytes, name) {
    const fragment = await packRecording(bytes);
    if (fragment.length > kLinkLimit) {
        return {
            tooLong: true,
            line: `This run is too long for a link (${fragment.length} characters; a link ` +
                  `holds ${kLinkLimit}): download it instead.`,
        };
    }
    const url = new URL(location.href);
    url.search = '';
    url.hash = fragment;
    const link = url.href;
    if (navigator.share && matchMedia('(pointer: coarse)').matches) {
        try {
            await navigator.share({ title: 'PLIX-3D replay: ' + name, url: link });
            return { line: 'The link is shared.', link };
        } catch (error) {
            if (error && error.name === 'AbortError') return { line: 'Not shared.', link };
            // Else the clipboard below.
        }
    }
    try {
        await navigator.clipboard.writeText(link);
        return { line: `The link is copied to the clipboard (${link.length} characters).`, link };
    } catch (error) {
        return { line: 'The link cannot be copied here: ' + error, link };
    }
}
