# The plug-in (shared code target "Velmora") and its standalone application.
juce_add_plugin(Velmora
    PRODUCT_NAME "Velmora 3"
    COMPANY_NAME "Velmora"
    BUNDLE_ID "org.velmora.velmora3"
    PLUGIN_MANUFACTURER_CODE Vlmr
    PLUGIN_CODE VLMR
    FORMATS Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB VELMORA_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/processor/*.cpp
    ${PROJECT_SOURCE_DIR}/editor/*.cpp)
target_sources(Velmora PRIVATE ${VELMORA_PLUGIN_SOURCES})
target_include_directories(Velmora PUBLIC ${PROJECT_SOURCE_DIR}/processor ${PROJECT_SOURCE_DIR}/editor)

file(GLOB VELMORA_RESOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
# The editor's typeface (Liberation Sans, SIL Open Font License 1.1) is embedded from the
# installed fonts-liberation2 package, so text looks and measures the same on every machine.
foreach(face Regular Bold)
    find_file(VELMORA_SANS_${face} LiberationSans-${face}.ttf
        PATHS /usr/share/fonts/truetype/liberation2
        NO_DEFAULT_PATH REQUIRED)
    list(APPEND VELMORA_RESOURCES ${VELMORA_SANS_${face}})
endforeach()
juce_add_binary_data(VelmoraResources SOURCES ${VELMORA_RESOURCES})
target_link_libraries(Velmora PRIVATE VelmoraResources)

target_compile_definitions(Velmora PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE=0)

target_link_libraries(Velmora
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        vexo
        juce::juce_recommended_config_flags)

# JUCE's module sources are compiled once, into Velmora. Tests that link Velmora
# see the same include paths and configuration macros through these interface copies.
target_include_directories(Velmora INTERFACE $<TARGET_PROPERTY:Velmora,INCLUDE_DIRECTORIES>)
target_compile_definitions(Velmora INTERFACE $<TARGET_PROPERTY:Velmora,COMPILE_DEFINITIONS>)

# Our flags on our own files only: GCC 12 warns inside JUCE's module sources.
velmora_own_flags(Velmora JUCE SOURCES ${VELMORA_PLUGIN_SOURCES})
