# The processor tests load the complete stand-in REX library (built in
# tests/engine/rexfake.cmake) like the engine tests do.
add_dependencies(velmora_tests rexfake)
target_include_directories(velmora_tests PRIVATE ${REXFAKE_DIR})
target_compile_definitions(velmora_tests PRIVATE REXFAKE_PATH_COMPLETE="$<TARGET_FILE:rexfake>")
