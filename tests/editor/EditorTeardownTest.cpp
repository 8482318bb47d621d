#include <gtest/gtest.h>

#include "EditorTestAccess.h"

// Closing the editor leaves the processor as it was: no parameter listener, attachment
// or pending message points into the freed editor. Under AddressSanitizer any leftover
// reference shows as a use after free when the parameters change afterwards.
TEST(EditorTeardown, ProcessorOutlivesItsEditorCleanly)
{
    auto processor = std::make_unique<VelmoraAudioProcessor>();
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        ASSERT_NE(dynamic_cast<VelmoraAudioProcessorEditor*>(editor.get()), nullptr);
        auto& e = static_cast<VelmoraAudioProcessorEditor&>(*editor);
        e.setSize(1680, 1220);
        EditorTestAccess::tick(e);
        e.sequencerButton.triggerClick();
        e.knobs[0]->setValue(e.knobs[0]->getMaximum(), juce::sendNotificationAsync);
        editor.reset();
        pumpMessages();

        for (const char* id : {"33", "42", "51", "28", "126", "119", "34"})
        {
            auto* parameter = processor->parameters.getParameter(id);
            parameter->setValueNotifyingHost(1.0f);
            parameter->setValueNotifyingHost(0.0f);
        }
        pumpMessages();
    }
    EXPECT_EQ(processor->getActiveEditor(), nullptr);
}
