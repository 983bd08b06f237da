# Setup of the browser's WebAssembly tests: each of what they run is there,
# or one line says how to make it.
#   cmake -DNODE_DIR=... -DPAGE_DIR=... -DSOURCE_DIR=... -P web_builds_present.cmake
set(needed
    "${NODE_DIR}/plix3d.js|cmake --preset web-node && cmake --build --preset web-node"
    "${NODE_DIR}/plix3d|cmake --preset web-node")
if(PAGE_DIR)
    list(APPEND needed
        "${PAGE_DIR}/page/plix3d.js|cmake --preset web-page && cmake --build --preset web-page"
        "${PAGE_DIR}/page/index.html|cmake --build --preset web-page"
        "${SOURCE_DIR}/web/node_modules/playwright-core/package.json|bash tools/install-deps.sh --tests")
endif()
set(missing 0)
foreach(entry IN LISTS needed)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 remedy)
    if(NOT EXISTS "${file}")
        message("${file} is missing; make it with: ${remedy}")
        set(missing 1)
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "the web builds are incomplete (tools/web-check.sh builds them and runs these tests)")
endif()
