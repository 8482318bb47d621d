# The project's own compile flags, set on every target built from this project's own
# sources: warnings as errors, and the exact floating-point recipe (no contraction into
# fused multiply-adds, no fast-math).
set(VELMORA_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)

# velmora_own_flags(<target> [JUCE] [SOURCES <file>...])
#   JUCE     the target sees JUCE's headers: their folder is marked as a system folder so
#            that JUCE's own warnings stay out of -Werror.
#   SOURCES  set the flags on these files only, not on the whole target (the plug-in
#            target also compiles JUCE's module sources, which GCC does not pass clean).
function(velmora_own_flags target)
    cmake_parse_arguments(ARG "JUCE" "" "SOURCES" ${ARGN})
    set(flags ${VELMORA_WARNINGS} -ffp-contract=off -fno-fast-math)
    # ThreadSanitizer sees a memcpy or memset only as a call: GCC otherwise turns
    # fixed-size copies and clears (a record, a whole controller array) into inline
    # string instructions that it does not instrument, and races on them go unseen.
    if(VELMORA_TSAN)
        list(APPEND flags -fno-builtin)
    endif()
    if(ARG_JUCE)
        list(APPEND flags -isystem ${JUCE_MODULES_DIR})
    endif()
    if(ARG_SOURCES)
        set_source_files_properties(${ARG_SOURCES} TARGET_DIRECTORY ${target}
                                    PROPERTIES COMPILE_OPTIONS "${flags}")
    else()
        target_compile_options(${target} PRIVATE ${flags})
    endif()
endfunction()
