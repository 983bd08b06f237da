// The page around the game: the screen on the canvas, the keys, taps and
// gamepads, the sound, the pause of a hidden tab, the start cover and the
// end message, and the settings the page remembers.
//
// The game itself is the WebAssembly module (plix3d.js); it calls the page
// through `plixPage` below and the page calls it through plix_web_run (one
// run of the program, from start-up to its end), plix_web_key (what a
// keydown means) and plix_web_pad (what a gamepad's button presses). A query
// of ?trace keeps the run's trace in plix.trace, for the browser test;
// ?speed=N runs the game's machine at N percent.
//
// Every run is recorded in memory; its end page offers the recording as
// "Download replay". A replay file, chosen with "Play a replay…" or dropped
// onto the page between runs, is played back as plix3d --replay plays it.
'use strict';

(function () {
    const kWidth = 320;
    const kHeight = 200;
    const params = new URLSearchParams(location.search);
    const traced = params.has('trace');
    const speed = Math.max(1, parseInt(params.get('speed') || '100', 10) || 100);

    const app = document.getElementById('app');
    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const cover = document.getElementById('cover');
    const coverText = document.getElementById('cover-text');
    const pausedCover = document.getElementById('paused');
    const ended = document.getElementById('ended');
    const endedText = document.getElementById('ended-text');
    const again = document.getElementById('again');
    const endedLines = document.getElementById('ended-lines');
    const downloadLink = document.getElementById('download');
    const replayAgain = document.getElementById('replay-again');
    const replayOpen = document.getElementById('replay-open');
    const replayFile = document.getElementById('replay-file');
    const soundBox = document.getElementById('sound');
    const volumeSlider = document.getElementById('volume');
    const laptopBox = document.getElementById('laptop-keys');
    const fullscreenButton = document.getElementById('fullscreen');
    const menuButton = document.getElementById('menu');

    // What the page shows for the test and for anyone curious.
    const plix = {
        state: 'loading',  // loading, cover, running, ended
        paused: false,
        trace: [],
        presents: 0,
        readyAt: 0,      // performance.now() when the module was ready
        runStartedAt: 0, // when the last run started
        endedAt: 0,
        scale: { x: 1, y: 1, whole: false },  // device pixels per game pixel
        audioKind: 'none',  // worklet, script-processor or none
        samples: 0,         // samples the game has handed to the sound output this run
        wakeLock: false,    // the screen is kept on
        pauses: 0,
        // The last run: { replay: file name or null, status: its exit status as
        // plix3d's, lines: the program's lines about it, agreed: a replay that
        // agreed with its recording to the end }.
        lastRun: null,
        recording: null,    // the last run's recording, a Blob, once it has ended
        recordingName: '',  // the name "Download replay" gives it
    };
    window.plix = plix;

    // --- the settings the page remembers ---
    const kSettingsKey = 'plix3d.settings';
    function loadSettings() {
        let saved = null;
        try {
            saved = JSON.parse(localStorage.getItem(kSettingsKey) || 'null');
        } catch (error) {
            saved = null;  // storage off, or not ours: the defaults
        }
        if (!saved || typeof saved !== 'object') return;
        if (typeof saved.sound === 'boolean') soundBox.checked = saved.sound;
        if (typeof saved.laptopKeys === 'boolean') laptopBox.checked = saved.laptopKeys;
        if (Number.isFinite(saved.volume)) {
            volumeSlider.value = String(Math.min(100, Math.max(0, saved.volume)));
        }
    }
    function saveSettings() {
        try {
            localStorage.setItem(kSettingsKey, JSON.stringify({
                sound: soundBox.checked, laptopKeys: laptopBox.checked,
                volume: Number(volumeSlider.value),
            }));
        } catch (error) {
            // Storage off (a private window): the settings last this visit.
        }
    }
    loadSettings();

    // --- the screen ---
    // The canvas holds the game's 320 x 200 pixels; the page sizes it on
    // screen and the browser enlarges it without smoothing. The PC's monitor
    // is 4:3, each pixel 1.2 times as tall as it is wide. Where whole device
    // pixels per game pixel, across and down, keep that shape nearly (3 x 4,
    // 4 x 5, 5 x 6, ...) and leave the picture at least 80 % of the widest
    // 4:3 picture that fits, every game pixel is such a block; otherwise the
    // picture is that widest one, its blocks a device pixel apart at most.
    const context = canvas.getContext('2d', { alpha: false });
    const image = context.createImageData(kWidth, kHeight);

    // The size on screen, in device pixels, for an area of `areaWidth` x
    // `areaHeight` device pixels.
    function pictureSize(areaWidth, areaHeight) {
        let width = areaWidth;
        let height = areaWidth * 3 / 4;
        if (height > areaHeight) {
            height = areaHeight;
            width = areaHeight * 4 / 3;
        }
        for (let across = Math.floor(areaWidth / kWidth); across >= 3; --across) {
            const down = Math.round(across * 1.2);
            if (kHeight * down > areaHeight) continue;
            if (kWidth * across < 0.8 * width) break;
            return { width: kWidth * across, height: kHeight * down, x: across, y: down, whole: true };
        }
        width = Math.max(1, Math.floor(width));
        height = Math.max(1, Math.floor(height));
        return { width, height, x: width / kWidth, y: height / kHeight, whole: false };
    }

    function layout() {
        const ratio = window.devicePixelRatio || 1;
        const size = pictureSize(Math.floor(stage.clientWidth * ratio),
                                 Math.floor(stage.clientHeight * ratio));
        plix.scale = { x: size.x, y: size.y, whole: size.whole };
        canvas.style.width = size.width / ratio + 'px';
        canvas.style.height = size.height / ratio + 'px';
    }
    window.addEventListener('resize', layout);
    new ResizeObserver(layout).observe(stage);
    layout();

    // --- the sound ---
    let audio = null;  // { context, gain, push(samples) }

    function gainValue() {
        return soundBox.checked ? Number(volumeSlider.value) / 100 : 0;
    }

    // Opens the sound output; browsers allow it only in answer to a click or key.
    function openAudio() {
        const AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return null;
        let audioContext;
        try {
            audioContext = new AudioContextClass({ sampleRate: 48000 });
        } catch (error) {
            audioContext = new AudioContextClass();
        }
        audioContext.resume();
        const gain = audioContext.createGain();
        gain.gain.value = gainValue();
        gain.connect(audioContext.destination);
        const output = { context: audioContext, gain: gain, kind: 'none' };
        // Samples wait here until the worklet has loaded.
        let waiting = [];
        output.push = (samples) => waiting.push(samples);
        if (audioContext.audioWorklet && window.AudioWorkletNode) {
            audioContext.audioWorklet.addModule('audio_worklet.js').then(() => {
                const node = new AudioWorkletNode(audioContext, 'plix-sound', {
                    numberOfInputs: 0,
                    numberOfOutputs: 1,
                    outputChannelCount: [1],
                });
                node.connect(gain);
                output.push = (samples) => node.port.postMessage(samples, [samples.buffer]);
                waiting.forEach(output.push);
                waiting = [];
                output.kind = 'worklet';
                plix.audioKind = 'worklet';
            }, () => useScriptProcessor());
        } else {
            useScriptProcessor();
        }
        // Where the worklet is missing: the same queue, on the page's thread.
        function useScriptProcessor() {
            const queue = new PlixSampleQueue(audioContext.sampleRate);
            const node = audioContext.createScriptProcessor(1024, 0, 1);
            node.onaudioprocess = (event) => queue.fill(event.outputBuffer.getChannelData(0));
            node.connect(gain);
            output.push = (samples) => queue.push(samples);
            waiting.forEach(output.push);
            waiting = [];
            output.kind = 'script-processor';
            plix.audioKind = 'script-processor';
        }
        return output;
    }

    function applySound() {
        if (audio) audio.gain.gain.value = gainValue();
        saveSettings();
    }
    soundBox.addEventListener('change', applySound);
    volumeSlider.addEventListener('input', applySound);
    laptopBox.addEventListener('change', saveSettings);

    // A control clicked or tapped gives the keyboard back to the game (the
    // space bar then starts the next round, not the checkbox again); one
    // reached from the keyboard keeps it, so Tab and Space work the page.
    document.getElementById('panel').addEventListener('pointerup', () => {
        setTimeout(() => {
            const focused = document.activeElement;
            if (focused && focused !== document.body && focused.closest('#panel')) focused.blur();
        }, 0);
    });

    // --- pausing: a hidden tab, or a window that lost its focus ---
    // The game's clock is the steady clock less the time spent paused. While
    // paused, the game's sleeps last until it resumes and the sound output
    // holds what it had: the game, the note player and the pacing go on as
    // if no time had passed.
    let focused = document.hasFocus();
    let hadFocus = focused;
    let pausedAt = 0;
    let pausedTotal = 0;
    let sleeper = null;  // the game's wake-up, held while paused

    function shouldPause() {
        return plix.state === 'running' && (document.hidden || (hadFocus && !focused));
    }
    function updatePause() {
        const pause = shouldPause();
        if (pause && !plix.paused) {
            plix.paused = true;
            plix.pauses += 1;
            pausedAt = performance.now();
            pausedCover.hidden = false;
            if (audio) audio.context.suspend();
        } else if (!pause && plix.paused) {
            plix.paused = false;
            pausedTotal += performance.now() - pausedAt;
            pausedCover.hidden = true;
            if (audio) audio.context.resume();
            if (sleeper) {
                const wakeUp = sleeper;
                sleeper = null;
                wakeUp();
            }
        }
        updateWakeLock();
    }
    window.addEventListener('focus', () => {
        focused = true;
        hadFocus = true;
        updatePause();
    });
    window.addEventListener('blur', () => {
        focused = false;
        updatePause();
    });
    document.addEventListener('visibilitychange', updatePause);

    // --- the screen kept on while the game runs ---
    let wakeLock = null;
    let wakeLockAsked = false;
    function updateWakeLock() {
        const want = plix.state === 'running' && !plix.paused && !document.hidden;
        if (want && !wakeLock && !wakeLockAsked && navigator.wakeLock) {
            wakeLockAsked = true;
            navigator.wakeLock.request('screen').then((lock) => {
                wakeLockAsked = false;
                wakeLock = lock;
                plix.wakeLock = true;
                // The browser lets it go when the tab is hidden.
                lock.addEventListener('release', () => {
                    if (wakeLock === lock) {
                        wakeLock = null;
                        plix.wakeLock = false;
                    }
                });
                updateWakeLock();
            }, () => {
                wakeLockAsked = false;  // refused (no permission, or hidden): asked again later
            });
        } else if (!want && wakeLock) {
            const lock = wakeLock;
            wakeLock = null;
            plix.wakeLock = false;
            lock.release().catch(() => {});
        }
    }

    // --- keys ---
    const keys = [];
    let module = null;
    // The keydown's key name, for plix_web_key: longer names are no key of the PC.
    const kKeyTextBytes = 32;
    let keyText = 0;
    let keyWaitAt = -Infinity;  // when the game last waited for a key

    function flagsOf(event) {
        return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
               (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0) |
               (laptopBox.checked ? 32 : 0) |
               (event.getModifierState && event.getModifierState('AltGraph') ? 64 : 0);
    }

    // What a keydown means to the game, encoded (web_keys.hpp), or -1.
    function encodeKey(key, flags) {
        // A direct call: ccall would take it for part of the sleeping run.
        module.stringToUTF8(key, keyText, kKeyTextBytes);
        return module._plix_web_key(keyText, flags);
    }
    function pressEncoded(encoded) {
        if (encoded >= 0 && plix.state === 'running') keys.push(encoded);
    }
    // A key from a touch button: as the key with nothing held.
    function pressKey(key) {
        pressEncoded(encodeKey(key, laptopBox.checked ? 32 : 0));
    }

    // Keys belong to the page's own controls while one of them has the focus.
    function inControl(target) {
        return target instanceof Element &&
               (target.closest('input, button, select, textarea, a[href]') !== null ||
                target.isContentEditable);
    }

    const kModifierKeys = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock',
                           'OS', 'Super', 'Hyper'];

    window.addEventListener('keydown', (event) => {
        // A sound output opened without the browser's leave (a replay file
        // dropped onto the page) starts at the first key.
        if (audio && audio.context.state === 'suspended' && !plix.paused) audio.context.resume();
        if (plix.state === 'cover') {
            // A modifier alone, or a browser shortcut, does not start the game.
            if (kModifierKeys.includes(event.key) || event.ctrlKey || event.metaKey) return;
            event.preventDefault();
            start();
            // The key that starts the page is the game's first key too: "2"
            // on the cover starts Average with sound.
            pressEncoded(encodeKey(event.key, flagsOf(event)));
            return;
        }
        if (plix.state !== 'running' || inControl(event.target)) return;
        const encoded = encodeKey(event.key, flagsOf(event));
        if (encoded < 0) return;
        if ((encoded & (1 << 17)) !== 0) event.preventDefault();
        pressEncoded(encoded);
    });

    // --- touch: taps on the picture turn, a tap in a wait continues ---
    stage.addEventListener('pointerdown', (event) => {
        if (event.pointerType === 'mouse' || event.target === menuButton) return;
        if (plix.state === 'cover') {
            event.preventDefault();
            start();
            return;
        }
        if (plix.state !== 'running' || event.target.closest('#ended')) return;
        event.preventDefault();
        if (performance.now() - keyWaitAt < 100) {
            pressKey(' ');
            return;
        }
        const box = canvas.getBoundingClientRect();
        pressKey(event.clientX < box.left + box.width / 2 ? 'Insert' : 'Delete');
    });
    for (const button of document.querySelectorAll('#touch button[data-key]')) {
        // Held off the focus, so that the keyboard stays the game's.
        button.addEventListener('pointerdown', (event) => event.preventDefault());
        button.addEventListener('click', () => {
            if (plix.state === 'cover') start();
            pressKey(button.dataset.key);
        });
    }
    menuButton.addEventListener('click', () => {
        const open = app.classList.toggle('menu-open');
        menuButton.setAttribute('aria-expanded', String(open));
    });

    // --- gamepads: the standard layout's buttons, as the window maps them ---
    const padPressed = new Map();  // "pad index:button" -> held
    const kStickButton = 'stick';
    function pollPads() {
        requestAnimationFrame(pollPads);
        if (!module || !navigator.getGamepads) return;
        let pads;
        try {
            pads = navigator.getGamepads();
        } catch (error) {
            return;  // not allowed here
        }
        for (const pad of pads) {
            if (!pad || !pad.connected) continue;
            const held = [];
            pad.buttons.forEach((button, index) => {
                if (button && (button.pressed || button.value > 0.5)) held.push(index);
            });
            const stick = pad.axes.length > 0 ? module._plix_web_pad_stick(pad.axes[0]) : -1;
            for (let index = 0; index < pad.buttons.length; ++index) {
                padEdge(pad.index + ':' + index, held.includes(index), index);
            }
            padEdge(pad.index + ':' + kStickButton, stick >= 0, stick);
        }
    }
    function padEdge(name, down, index) {
        const was = padPressed.get(name) === true;
        padPressed.set(name, down);
        if (!down || was || plix.paused) return;
        const encoded = module._plix_web_pad(index);
        if (encoded < 0) return;
        if (plix.state === 'cover') start();
        // After the end, any button but Esc's plays again, as the button does.
        if (plix.state === 'ended') {
            if ((encoded & 0xFF) !== 27) run();
            return;
        }
        pressEncoded(encoded);
    }
    requestAnimationFrame(pollPads);

    // --- fullscreen ---
    const root = document.documentElement;
    const fullscreenRequest = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!fullscreenRequest) {
        fullscreenButton.hidden = true;
    } else {
        fullscreenButton.addEventListener('click', () => {
            if (document.fullscreenElement || document.webkitFullscreenElement) {
                (document.exitFullscreen || document.webkitExitFullscreen).call(document);
            } else {
                const asked = fullscreenRequest.call(root, { navigationUI: 'hide' });
                if (asked && asked.catch) asked.catch(() => {});
            }
        });
    }
    document.addEventListener('fullscreenchange', layout);

    // --- the calls the game makes ---
    const page = {
        now: () => (plix.paused ? pausedAt : performance.now()) - pausedTotal,
        sleep: (millis, wakeUp) => {
            setTimeout(() => {
                if (plix.paused) {
                    sleeper = wakeUp;
                } else {
                    wakeUp();
                }
            }, millis);
        },
        keyWait: () => {
            keyWaitAt = performance.now();
        },
        audioRate: () => (audio ? 48000 : 0),
        audioPush: (samples) => {
            const floats = new Float32Array(samples.length);
            for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
            audio.push(floats);
            plix.samples += samples.length;
        },
        present: (rgba) => {
            image.data.set(rgba);
            context.putImageData(image, 0, 0);
            plix.presents += 1;
        },
        nextKey: () => (keys.length > 0 ? keys.shift() : -1),
        trace: (line) => {
            if (traced) plix.trace.push(line);
        },
        stopped: (message) => {
            stoppedWith = message;
        },
        note: (line) => {
            runLines.push(line);
        },
        record: (bytes) => {
            recordChunks.push(bytes);
        },
    };

    // --- recordings: kept for "Download replay", and replay files played ---
    let stoppedWith = null;  // the fatal stop's message of this run
    let runLines = [];       // the program's lines about this run
    let recordChunks = [];   // this run's recording so far
    let downloadUrl = null;
    // The most a recording may hold (as plix3d reads it); a larger file is
    // handed over one byte longer, and the game says why it is refused.
    const kReplayBytes = 64 * 1024 * 1024;

    // plix3d-YYYYMMDD-HHMMSS.replay, by the local time the run started.
    function recordingName(date) {
        const two = (n) => String(n).padStart(2, '0');
        return 'plix3d-' + date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) +
               '-' + two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) +
               '.replay';
    }

    function playReplayFile(file) {
        if (!module || (plix.state !== 'cover' && plix.state !== 'ended')) return;
        file.slice(0, kReplayBytes + 1).arrayBuffer().then((buffer) => {
            if (plix.state !== 'cover' && plix.state !== 'ended') return;
            if (!audio) audio = openAudio();
            cover.hidden = true;
            run({ name: file.name, bytes: new Uint8Array(buffer) });
        }, (error) => {
            endedText.textContent = 'The replay file cannot be read: ' + error;
        });
    }

    for (const button of [replayOpen, replayAgain]) {
        button.addEventListener('click', () => {
            if (plix.state === 'cover' || plix.state === 'ended') replayFile.click();
        });
    }
    replayFile.addEventListener('change', () => {
        const file = replayFile.files && replayFile.files[0];
        replayFile.value = '';
        if (file) playReplayFile(file);
    });

    // A file dragged over the page between runs is taken for a replay.
    function carriesFile(event) {
        return event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
    }
    window.addEventListener('dragover', (event) => {
        if (!carriesFile(event)) return;
        event.preventDefault();
        const taken = plix.state === 'cover' || plix.state === 'ended';
        event.dataTransfer.dropEffect = taken ? 'copy' : 'none';
        app.classList.toggle('dropping', taken);
    });
    window.addEventListener('dragleave', () => app.classList.remove('dropping'));
    window.addEventListener('drop', (event) => {
        app.classList.remove('dropping');
        if (!carriesFile(event)) return;
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (file) playReplayFile(file);
    });

    // What the end page says of a run that has ended with `status`.
    function showEnd(replay, status) {
        const agreed = replay !== null && (status === 0 || status === 1) && runLines.length === 0;
        plix.lastRun = { replay: replay, status: status, lines: runLines.slice(), agreed: agreed };
        if (stoppedWith !== null) {
            endedText.textContent = 'The program stopped: ' + stoppedWith;
        } else if (replay === null) {
            // Not 0 without a fatal stop: the page's machine itself failed.
            endedText.textContent = status === 0 ? 'The game has ended.' : 'The program stopped.';
        } else if (status === 2) {
            endedText.textContent = 'The replay cannot be played.';
        } else if (status === 4) {
            endedText.textContent = 'The replay differed from its recording (exit status 4).';
        } else {
            endedText.textContent = 'The replay has ended.';
        }
        const lines = runLines.slice();
        if (agreed) lines.push('The replay agreed with its recording to the end.');
        endedLines.textContent = lines.join('\n');
        endedLines.hidden = lines.length === 0;

        if (downloadUrl) URL.revokeObjectURL(downloadUrl);
        downloadUrl = null;
        plix.recording = null;
        downloadLink.hidden = replay !== null;
        if (replay === null) {
            plix.recording = new Blob(recordChunks, { type: 'text/plain' });
            plix.recordingName = recordingName(new Date(plix.runStartedWall));
            downloadUrl = URL.createObjectURL(plix.recording);
            downloadLink.href = downloadUrl;
            downloadLink.download = plix.recordingName;
        }
        recordChunks = [];
    }

    function start() {
        if (!audio) audio = openAudio();
        cover.hidden = true;
        run();
    }

    // One run of the program; with `replay` ({ name, bytes }), a replay of that file.
    function run(replay) {
        ended.hidden = true;
        keys.length = 0;
        plix.trace = [];
        plix.samples = 0;
        plix.state = 'running';
        plix.runStartedAt = performance.now();
        plix.runStartedWall = Date.now();
        stoppedWith = null;
        runLines = [];
        recordChunks = [];
        endedText.textContent = 'The game has ended.';
        replayOpen.disabled = true;
        if (!inControl(document.activeElement)) canvas.focus({ preventScroll: true });
        updatePause();
        // The file's bytes and name in the run's memory, freed when it has ended.
        let text = 0;
        let name = 0;
        if (replay) {
            text = module._malloc(Math.max(1, replay.bytes.length));
            module.HEAPU8.set(replay.bytes, text);
            const nameBytes = module.lengthBytesUTF8(replay.name) + 1;
            name = module._malloc(nameBytes);
            module.stringToUTF8(replay.name, name, nameBytes);
        }
        module.ccall('plix_web_run', 'number',
                     ['number', 'number', 'number', 'number', 'number', 'number'],
                     [speed, 100, traced ? 1 : 0, text, replay ? replay.bytes.length : 0, name],
                     { async: true }).then((status) => {
            if (replay) {
                module._free(text);
                module._free(name);
            }
            showEnd(replay ? replay.name : null, status);
            replayOpen.disabled = false;
            plix.state = 'ended';
            plix.endedAt = performance.now();
            updatePause();
            ended.hidden = false;
            again.focus();
        });
    }

    cover.addEventListener('click', () => {
        if (plix.state === 'cover') start();
    });
    again.addEventListener('click', () => {
        if (plix.state === 'ended') run();
    });

    // --- offline: the service worker keeps the page's files ---
    if ('serviceWorker' in navigator && window.isSecureContext) {
        navigator.serviceWorker.register('sw.js').catch(() => {});
    }

    createPlix({ plixPage: page }).then((instance) => {
        module = instance;
        keyText = module._malloc(kKeyTextBytes);
        plix.readyAt = performance.now();
        plix.state = 'cover';
        coverText.textContent = matchMedia('(pointer: coarse)').matches
            ? 'Tap to start' : 'Click or press a key to start';
    }, (error) => {
        coverText.textContent = 'The game cannot run in this browser: ' + error;
    });
})();
