// The game's sound in the page: the browser's audio output, fed the game's
// 48 kHz samples through the audio worklet (audio_worklet.js) or, where the
// browser has none, through a ScriptProcessor over the same sample queue
// (PlixSampleQueue, which the page loads from the same file as a script).
// Its gain is the page's sound and volume settings.

const kSampleRate = 48000;

export class PageSound {
    // `settings`: the page's (sound, volume); `status` (window.plix)
    // is told the output's kind, the samples it has had and whether the game
    // is paused.
    constructor(settings, status) {
        this.settings = settings;
        this.status = status;
        this.output = null;  // { context, gain, kind, push(samples) }
    }

    // Opens the sound output, once; browsers allow it only in answer to a
    // click or key.
    open() {
        if (!this.output) this.output = this.openOutput();
    }

    // The samples per second the game is to make: none while there is no output.
    rate() {
        return this.output ? kSampleRate : 0;
    }

    // Takes the game's samples, 16-bit signed.
    push(samples) {
        const floats = new Float32Array(samples.length);
        for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
        this.output.push(floats);
        this.status.samples += samples.length;
    }

    // Drops what the output holds and has not yet played (the replay
    // viewer's seeks and pauses).
    drop() {
        if (this.output) this.output.drop();
    }

    gainValue() {
        return this.settings.sound ? this.settings.volume / 100 : 0;
    }

    // The sound or its volume changed.
    applyGain() {
        if (this.output) this.output.gain.gain.value = this.gainValue();
    }

    // The output holds what it has while the game is paused.
    suspend() {
        if (this.output) this.output.context.suspend();
    }
    resume() {
        if (this.output) this.output.context.resume();
    }

    // A key was pressed: an output opened without the browser's leave (a
    // replay file dropped onto the page) starts now.
    resumeOnKey() {
        const output = this.output;
        if (output && output.context.state === 'suspended' && !this.status.paused) {
            output.context.resume();
        }
    }

    openOutput() {
        const AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return null;
        let audioContext;
        try {
            audioContext = new AudioContextClass({ sampleRate: kSampleRate });
        } catch (error) {
            audioContext = new AudioContextClass();
        }
        audioContext.resume();
        const gain = audioContext.createGain();
        gain.gain.value = this.gainValue();
        gain.connect(audioContext.destination);
        const output = { context: audioContext, gain: gain, kind: 'none' };
        const status = this.status;
        // Samples wait here until the worklet has loaded.
        let waiting = [];
        output.push = (samples) => waiting.push(samples);
        output.drop = () => {
            waiting = [];
        };
        // The output's way for samples is ready: what waited goes first.
        function ready(push, kind) {
            output.push = push;
            waiting.forEach(push);
            waiting = [];
            output.kind = kind;
            status.audioKind = kind;
        }
        // Where the worklet is missing: the same queue, on the page's thread.
        function useScriptProcessor() {
            const queue = new PlixSampleQueue(audioContext.sampleRate);
            const node = audioContext.createScriptProcessor(1024, 0, 1);
            node.onaudioprocess = (event) => queue.fill(event.outputBuffer.getChannelData(0));
            node.connect(gain);
            output.drop = () => queue.clear();
            ready((samples) => queue.push(samples), 'script-processor');
        }
        if (audioContext.audioWorklet && window.AudioWorkletNode) {
            audioContext.audioWorklet.addModule('audio_worklet.js').then(() => {
                const node = new AudioWorkletNode(audioContext, 'plix-sound', {
                    numberOfInputs: 0,
                    numberOfOutputs: 1,
                    outputChannelCount: [1],
                });
                node.connect(gain);
                output.drop = () => node.port.postMessage('drop');
                ready((samples) => node.port.postMessage(samples, [samples.buffer]), 'worklet');
            }, () => useScriptProcessor());
        } else {
            useScriptProcessor();
        }
        return output;
    }
}
