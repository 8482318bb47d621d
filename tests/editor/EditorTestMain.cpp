// Editor tests run with JUCE's message manager and GUI subsystems initialised; nothing
// needs a display, since components are painted into images.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
