// The headless run under node: the WebAssembly binary is read from beside this
// script. (Left to itself the loader would fetch() it, and node's fetch takes
// no file paths.)
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'plix3d.wasm'));
