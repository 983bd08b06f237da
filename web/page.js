// The page around the game: the screen on the canvas, the keys, the sound,
// the start cover and the end message.
//
// The game itself is the WebAssembly module (plix3d.js); it calls the page
// through `plixPage` below and the page calls it through plix_web_run (one
// run of the program, from start-up to its end) and plix_web_key (what a
// keydown means). A query of ?trace keeps the run's trace in plix.trace, for
// the browser test; ?speed=N runs the game's machine at N percent.
'use strict';

(function () {
    const kWidth = 320;
    const kHeight = 200;
    const params = new URLSearchParams(location.search);
    const traced = params.has('trace');
    const speed = Math.max(1, parseInt(params.get('speed') || '100', 10) || 100);

    const stage = document.getElementById('stage');
    const canvas = document.getElementById('screen');
    const cover = document.getElementById('cover');
    const coverText = document.getElementById('cover-text');
    const ended = document.getElementById('ended');
    const endedText = document.getElementById('ended-text');
    const again = document.getElementById('again');
    const soundBox = document.getElementById('sound');
    const laptopBox = document.getElementById('laptop-keys');

    // What the page shows for the test and for anyone curious.
    const plix = {
        state: 'loading',  // loading, cover, running, ended
        trace: [],
        presents: 0,
        readyAt: 0,      // performance.now() when the module was ready
        runStartedAt: 0, // when the last run started
        endedAt: 0,
        block: { width: 1, height: 1 },
        audioKind: 'none',  // worklet, script-processor or none
        samples: 0,         // samples the game has handed to the sound output this run
    };
    window.plix = plix;

    // --- the screen ---
    // The game's 320 x 200 pixels land on a small canvas of their own; the
    // visible canvas holds them enlarged by whole factors, every pixel an
    // exact block, and the page stretches that the last bit to the window's
    // 4:3 picture.
    const source = document.createElement('canvas');
    source.width = kWidth;
    source.height = kHeight;
    const sourceContext = source.getContext('2d');
    const image = sourceContext.createImageData(kWidth, kHeight);
    const context = canvas.getContext('2d', { alpha: false });

    function redraw() {
        context.imageSmoothingEnabled = false;
        context.drawImage(source, 0, 0, canvas.width, canvas.height);
    }

    function layout() {
        const areaWidth = stage.clientWidth;
        const areaHeight = stage.clientHeight;
        // The PC's 4:3 monitor: each pixel 1.2 times as tall as it is wide.
        let width = areaWidth;
        let height = Math.round(areaWidth * 3 / 4);
        if (height > areaHeight) {
            height = areaHeight;
            width = Math.round(areaHeight * 4 / 3);
        }
        width = Math.max(width, 1);
        height = Math.max(height, 1);
        const ratio = window.devicePixelRatio || 1;
        plix.block = {
            width: Math.max(1, Math.floor(width * ratio / kWidth)),
            height: Math.max(1, Math.floor(height * ratio / kHeight)),
        };
        canvas.width = kWidth * plix.block.width;
        canvas.height = kHeight * plix.block.height;
        canvas.style.width = width + 'px';
        canvas.style.height = height + 'px';
        redraw();
    }
    window.addEventListener('resize', layout);
    layout();

    // --- the sound ---
    let audio = null;  // { context, gain, push(samples) }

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
        gain.gain.value = soundBox.checked ? 1 : 0;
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

    soundBox.addEventListener('change', () => {
        if (audio) audio.gain.gain.value = soundBox.checked ? 1 : 0;
        soundBox.blur();
    });
    laptopBox.addEventListener('change', () => laptopBox.blur());

    // --- keys ---
    const keys = [];
    let module = null;
    // The keydown's key name, for plix_web_key: longer names are no key of the PC.
    const kKeyTextBytes = 32;
    let keyText = 0;

    function flagsOf(event) {
        return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
               (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0) |
               (laptopBox.checked ? 32 : 0) |
               (event.getModifierState && event.getModifierState('AltGraph') ? 64 : 0);
    }

    const kModifierKeys = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock'];

    window.addEventListener('keydown', (event) => {
        if (plix.state === 'cover') {
            // The key that starts the game is not a key for the game.
            if (kModifierKeys.includes(event.key) || event.ctrlKey || event.metaKey) return;
            event.preventDefault();
            start();
            return;
        }
        if (plix.state !== 'running') return;
        // A direct call: ccall would take it for part of the sleeping run.
        module.stringToUTF8(event.key, keyText, kKeyTextBytes);
        const encoded = module._plix_web_key(keyText, flagsOf(event));
        if (encoded < 0) return;
        if ((encoded & (1 << 17)) !== 0) event.preventDefault();
        keys.push(encoded);
    });

    // --- the calls the game makes ---
    const page = {
        audioRate: () => (audio ? 48000 : 0),
        audioPush: (samples) => {
            const floats = new Float32Array(samples.length);
            for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
            audio.push(floats);
            plix.samples += samples.length;
        },
        present: (rgba) => {
            image.data.set(rgba);
            sourceContext.putImageData(image, 0, 0);
            redraw();
            plix.presents += 1;
        },
        nextKey: () => (keys.length > 0 ? keys.shift() : -1),
        trace: (line) => {
            if (traced) plix.trace.push(line);
        },
        stopped: (message) => {
            endedText.textContent = 'The program stopped: ' + message;
        },
    };

    function start() {
        if (!audio) audio = openAudio();
        cover.hidden = true;
        run();
    }

    function run() {
        ended.hidden = true;
        keys.length = 0;
        plix.trace = [];
        plix.samples = 0;
        plix.state = 'running';
        plix.runStartedAt = performance.now();
        endedText.textContent = 'The game has ended.';
        module.ccall('plix_web_run', 'number', ['number', 'number', 'number'],
                     [speed, 100, traced ? 1 : 0], { async: true }).then(() => {
            plix.state = 'ended';
            plix.endedAt = performance.now();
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

    createPlix({ plixPage: page }).then((instance) => {
        module = instance;
        keyText = module._malloc(kKeyTextBytes);
        plix.readyAt = performance.now();
        plix.state = 'cover';
        coverText.textContent = 'Click or press a key to start';
    }, (error) => {
        coverText.textContent = 'The game cannot run in this browser: ' + error;
    });
})();
