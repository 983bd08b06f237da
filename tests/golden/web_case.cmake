# One golden case run twice, by the native program and by its WebAssembly
# build under node: both must end with the same exit status and write the same
# trace, byte for byte, and the same messages; then each is compared with the
# recording by golden_case (trace line by line, screen pixel by pixel; the two
# PNG files differ in their deflate blocks, not in their pixels).
#
#   cmake -DNATIVE=plix3d -DWASM=web-node/plix3d -DGOLDEN_CASE=golden_case
#         -DCASE=cases/NAME -DSCRATCH=DIR -P web_case.cmake

# The case's args file as words, as golden_case reads it: one option a line,
# split at its first blank into the option and its value; '#' lines are comments.
file(STRINGS "${CASE}/args" lines)
set(words)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES ";")
        message(FATAL_ERROR "${CASE}/args: a ';' cannot pass through a CMake list: ${line}")
    endif()
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(line MATCHES "^([^ \t]+)[ \t]+(.*)$")
        list(APPEND words "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    else()
        list(APPEND words "${line}")
    endif()
endforeach()
if(EXISTS "${CASE}/keys")
    list(APPEND words --keys "${CASE}/keys")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
foreach(build native wasm)
    string(TOUPPER ${build} program)
    execute_process(
        COMMAND "${${program}}" ${words} --headless --trace "${SCRATCH}/${build}.jsonl"
                --screenshot "${SCRATCH}/${build}.png"
        RESULT_VARIABLE status_${build}
        OUTPUT_FILE "${SCRATCH}/${build}.out" ERROR_FILE "${SCRATCH}/${build}.err")
endforeach()

set(problems)
if(NOT status_wasm STREQUAL status_native)
    list(APPEND problems "exit status ${status_wasm}, native ${status_native}")
endif()
foreach(output jsonl err out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                            "${SCRATCH}/native.${output}" "${SCRATCH}/wasm.${output}"
                    RESULT_VARIABLE differ)
    if(differ)
        list(APPEND problems "native.${output} and wasm.${output} differ")
    endif()
endforeach()
foreach(build native wasm)
    string(TOUPPER ${build} program)
    execute_process(COMMAND "${GOLDEN_CASE}" --binary "${${program}}" --case "${CASE}"
                    RESULT_VARIABLE differ ERROR_VARIABLE report)
    if(differ)
        string(STRIP "${report}" report)
        list(APPEND problems "${build} against the recording: ${report}")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "WebAssembly against native, outputs kept in ${SCRATCH}:\n  ${text}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
