# Stand-ins for the REX run-time library, loaded by the import tests: a complete one,
# one without the "REXSetPreviewTempo" entry point, one without a version function.
set(REXFAKE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/rexfake)

function(velmora_add_rexfake target)
    add_library(${target} MODULE ${REXFAKE_DIR}/RexFake.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/engine ${REXFAKE_DIR})
    # Without unique symbols the library really unloads, as the loader expects.
    velmora_own_flags(${target})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
    target_compile_definitions(${target} PRIVATE ${ARGN})
    set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
    add_dependencies(vexo_tests ${target})
endfunction()

velmora_add_rexfake(rexfake)
velmora_add_rexfake(rexfake_without_preview_tempo REXFAKE_WITHOUT_PREVIEW_TEMPO)
velmora_add_rexfake(rexfake_without_version REXFAKE_WITHOUT_VERSION)

target_include_directories(vexo_tests PRIVATE ${REXFAKE_DIR})
target_compile_definitions(vexo_tests PRIVATE
    REXFAKE_PATH_COMPLETE="$<TARGET_FILE:rexfake>"
    REXFAKE_PATH_WITHOUT_PREVIEW_TEMPO="$<TARGET_FILE:rexfake_without_preview_tempo>"
    REXFAKE_PATH_WITHOUT_VERSION="$<TARGET_FILE:rexfake_without_version>")
