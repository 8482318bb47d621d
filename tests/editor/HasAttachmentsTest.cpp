/*
 * Binds sliders and combo boxes to the processor's parameters by numeric id and checks the
 * results. An id with no parameter leaves the control as it was; a box is cleared and refilled
 * with the parameter's choices, numbered from one; a binding carries values both ways until
 * DiscardAttachments drops it. Each test builds an AttachRig, which holds a processor and a
 * HasAttachments bound to that processor's parameter tree.
 */
#include <gtest/gtest.h>

#include "HasAttachments.h"
#include "PluginProcessor.h"

namespace
{
// The processor must be declared before attachments, because attachments is built from
// processor.parameters and members are built in declaration order.
struct AttachRig
{
    VelmoraAudioProcessor processor;
    HasAttachments attachments{processor.parameters};
    juce::RangedAudioParameter& parameter(int id) { return *processor.parameters.getParameter(juce::String(id)); }
};
} // namespace

TEST(HasAttachments, IdWithoutParameterBindsNothing)
{
    AttachRig rig;
    juce::Slider slider;
    slider.setRange(3.0, 7.0, 0.5);
    slider.setValue(4.5, juce::dontSendNotification);
    rig.attachments.attach(999, slider);
    EXPECT_TRUE(rig.attachments.sliderAttachments.empty());
    EXPECT_EQ(slider.getMinimum(), 3.0);
    EXPECT_EQ(slider.getMaximum(), 7.0);
    EXPECT_EQ(slider.getValue(), 4.5);

    juce::ComboBox box;
    box.addItem("mine", 5);
    rig.attachments.attach(999, box);
    EXPECT_TRUE(rig.attachments.comboBoxAttachments.empty());
    EXPECT_EQ(box.getNumItems(), 1);
    EXPECT_EQ(box.getItemId(0), 5);
}

TEST(HasAttachments, BoxGetsTheChoicesWithIdsFromOne)
{
    AttachRig rig;
    // The choices run from "8" to "40", so there are 33 items; choice index 9 is "17", and a box
    // with ids from one shows it as id 10.
    rig.parameter(321).setValueNotifyingHost(rig.parameter(321).convertTo0to1(9.0f));   // "17"
    for (bool prefilled : {false, true})
    {
        juce::ComboBox box;
        if (prefilled)
        {
            box.addItem("old 1", 1);
            box.addItem("old 40", 40);
        }
        rig.attachments.attach(321, box);
        // The prefilled "old 1" and "old 40" must be gone, or the count would be 35.
        ASSERT_EQ(box.getNumItems(), 33) << "a filled box is cleared first";
        EXPECT_EQ(box.getItemText(0), "8");
        EXPECT_EQ(box.getItemId(0), 1);
        EXPECT_EQ(box.getItemText(32), "40");
        EXPECT_EQ(box.getItemId(32), 33);
        EXPECT_EQ(box.getText(), "17");
        EXPECT_EQ(box.getSelectedId(), 10);
    }
    // Each attach call keeps its own attachment, so the two passes leave two in the list.
    EXPECT_EQ(rig.attachments.comboBoxAttachments.size(), 2u);
}

TEST(HasAttachments, BindsBothWaysUntilDiscarded)
{
    AttachRig rig;
    juce::Slider slider;
    juce::ComboBox box;
    rig.attachments.attach(28, slider);   // cutoff, 0..100
    rig.attachments.attach(126, box);     // filter type
    ASSERT_EQ(rig.attachments.sliderAttachments.size(), 1u);
    EXPECT_EQ(slider.getMaximum(), 100.0);

    // A normalised 0.25 on the cutoff's 0 to 100 range gives 25; the slider's 60 goes back to the
    // parameter as 0.6.
    rig.parameter(28).setValueNotifyingHost(0.25f);
    EXPECT_NEAR(slider.getValue(), 25.0, 1e-4);
    slider.setValue(60.0, juce::sendNotificationSync);
    EXPECT_NEAR(rig.parameter(28).getValue(), 0.6f, 1e-6);
    // Box id 3 is choice index 2, because ids start at one.
    box.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_NEAR(rig.parameter(126).convertFrom0to1(rig.parameter(126).getValue()), 2.0f, 1e-6);

    // The second call checks that discarding an already empty set does nothing.
    rig.attachments.DiscardAttachments();
    rig.attachments.DiscardAttachments();
    EXPECT_TRUE(rig.attachments.sliderAttachments.empty());
    EXPECT_TRUE(rig.attachments.comboBoxAttachments.empty());
    EXPECT_TRUE(rig.attachments.buttonAttachments.empty());

    // Once discarded, neither side follows the other: the slider stays at 60, the parameter stays
    // at 0.9 and the filter type stays at 2.
    rig.parameter(28).setValueNotifyingHost(0.9f);
    EXPECT_NEAR(slider.getValue(), 60.0, 1e-4);
    slider.setValue(10.0, juce::sendNotificationSync);
    EXPECT_NEAR(rig.parameter(28).getValue(), 0.9f, 1e-6);
    box.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_NEAR(rig.parameter(126).convertFrom0to1(rig.parameter(126).getValue()), 2.0f, 1e-6);
}
