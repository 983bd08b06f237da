# A module (a shared object loaded into another program: the window's, the
# Python one) compiles the sources of the rooms it uses once more, as
# position-independent code, which the program's static libraries are not
# compiled as. plix_module_rooms(ROOMS SOURCES_VAR LIBS_VAR) appends to
# SOURCES_VAR every source of the rooms' libraries (absolute paths), and sets
# LIBS_VAR to what those rooms link besides one another, once each.
function(plix_module_rooms rooms sources_var libs_var)
    set(sources ${${sources_var}})
    set(libs)
    foreach(room IN LISTS ${rooms})
        get_target_property(room_dir ${room} SOURCE_DIR)
        get_target_property(room_sources ${room} SOURCES)
        foreach(source IN LISTS room_sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${room_dir})
            list(APPEND sources ${source})
        endforeach()
        get_target_property(room_libs ${room} LINK_LIBRARIES)
        foreach(lib IN LISTS room_libs)
            if(NOT lib IN_LIST ${rooms})
                list(APPEND libs ${lib})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    set(${sources_var} ${sources} PARENT_SCOPE)
    set(${libs_var} ${libs} PARENT_SCOPE)
endfunction()
