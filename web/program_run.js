// One run of the program in the game's module: plix_web_run, from start-up
// to its end, with a replay's bytes and name in the module's memory for as
// long as the run lasts.

// Exit statuses, as plix3d's (cli/finish.hpp).
const kExitFatal = 1;
const kExitUsageError = 2;
// The volume the game makes its samples at: the page's own gain sets the volume.
const kVolumePercent = 100;

// Copies `replay` ({ name, bytes }) into `module`'s memory: { text, length,
// name, free() }, or null where the memory has no room for it.
export function copyReplayIn(module, replay) {
    const text = module._malloc(Math.max(1, replay.bytes.length));
    const nameBytes = module.lengthBytesUTF8(replay.name) + 1;
    const name = text !== 0 ? module._malloc(nameBytes) : 0;
    if (name === 0) {
        if (text !== 0) module._free(text);
        return null;
    }
    module.HEAPU8.set(replay.bytes, text);
    module.stringToUTF8(replay.name, name, nameBytes);
    return {
        text, name, length: replay.bytes.length,
        free() {
            module._free(text);
            module._free(name);
        },
    };
}

// Runs the program once in `module`, at the page's `choices` ({ speed,
// traced, classicSpeaker }); with `replay` ({ name, bytes }), a replay of that file. The
// promise gives the run's exit status. A replay the module has no memory
// for ends as a recording that cannot be read, and a failure of the module
// itself as one of the page's machine: `notes` (note(line)) is told why,
// as the program tells it of its own.
export function runProgram(module, choices, replay, notes) {
    const memory = replay ? copyReplayIn(module, replay) : null;
    if (replay && !memory) {
        notes.note('recording: no memory to hold "' + replay.name + '" (' + replay.bytes.length +
                   ' bytes)');
        return Promise.resolve(kExitUsageError);
    }
    // A failure of the module itself ends the run; the replay's memory is
    // left as it is, as a call into a module that failed may fail again.
    const failed = (error) => {
        notes.note('the page\'s machine failed: ' + error);
        return kExitFatal;
    };
    let running;
    try {
        running = module.ccall('plix_web_run', 'number',
                               ['number', 'number', 'number', 'number', 'number', 'number',
                                'number'],
                               [choices.speed, kVolumePercent, choices.traced ? 1 : 0,
                                memory ? memory.text : 0, memory ? memory.length : 0,
                                memory ? memory.name : 0, choices.classicSpeaker ? 1 : 0],
                               { async: true });
    } catch (error) {
        // The module failed before the run first slept.
        return Promise.resolve(failed(error));
    }
    return running.then((status) => {
        if (memory) memory.free();
        return status;
    }, failed);
}

// A clip of `replay` ({ name, bytes }) from tick `fromTick` to `toTick`
// (the viewer's marks), made by plix_web_clip: a headless replay of the
// recording with a GIF of that span, which the module hands to the page's
// clip call. Runs to its end before it returns the run's exit status.
export function makeClip(module, replay, fromTick, toTick) {
    const memory = copyReplayIn(module, replay);
    if (!memory) return kExitUsageError;
    try {
        // Called as it is, not through ccall: while the viewer's run sleeps,
        // ccall would take this call for one that slept too.
        return module._plix_web_clip(memory.text, memory.length, fromTick, toTick, 1);
    } finally {
        memory.free();
    }
}
