// The game's frame pace read from a trace: frames per second over round 1,
// from its setup to its first crash, counting the frame tones (plays of "N"
// and a number; the cues are other strings).
export const kTickMillis = 2048 / 1193182 * 1000;

// The events of the first round, from its setup up to its first crash.
export function roundOne(events) {
    const start = events.findIndex((e) => e.ev === 'round');
    const crash = events.findIndex((e, i) => i > start && e.ev === 'crash');
    return start < 0 ? [] : events.slice(start, crash < 0 ? events.length : crash);
}

// Frames per second over `events`, timed by `millisOf(event)`.
export function framePace(events, millisOf) {
    const frames = events.filter((e) => e.ev === 'play' && /^N\d+$/.test(e.s));
    if (frames.length < 2) return NaN;
    return (frames.length - 1) * 1000 /
           (millisOf(frames[frames.length - 1]) - millisOf(frames[0]));
}
