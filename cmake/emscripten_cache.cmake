# Included before the first project() of an emscripten build: Debian keeps
# emscripten's cache of system libraries under /usr/share, read-only to users,
# and emscripten needs to lock it. A private copy at $EM_CACHE (set by the web
# presets) needs no root; it is made once and shared by every web build.
if(DEFINED ENV{EM_CACHE} AND NOT EXISTS "$ENV{EM_CACHE}/sysroot")
    set(system_cache /usr/share/emscripten/cache)
    if(DEFINED EMSCRIPTEN_ROOT_PATH)
        set(system_cache ${EMSCRIPTEN_ROOT_PATH}/cache)
    endif()
    message(STATUS "Copying emscripten's cache to $ENV{EM_CACHE}")
    file(MAKE_DIRECTORY "$ENV{EM_CACHE}")
    file(COPY "${system_cache}/" DESTINATION "$ENV{EM_CACHE}")
endif()
