// plix_run_bench under node: the WebAssembly binary is read from beside this
// script (node's fetch, which the loader would use, takes no file paths).
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'plix_run_bench.wasm'));
