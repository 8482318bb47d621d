#include <gtest/gtest.h>

#include "EditorTestAccess.h"

namespace
{
juce::Image paintEditorOnly(VelmoraAudioProcessorEditor& e)
{
    juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    e.paint(g);
    return image;
}

juce::Image paintWithChildren(VelmoraAudioProcessorEditor& e)
{
    juce::Image image(juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    e.paintEntireComponent(g, false);
    return image;
}

uint32_t argb(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
}

int brightPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.6f)
                ++n;
    return n;
}

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kBand = 0xff2a2a2a;

// Pixels of the frame at 840 x 610 that no child may cover.
struct Probe
{
    int x, y;
    uint32_t colour;
    const char* what;
};
const Probe kProbes[] = {
    {0, 119, kBlack, "line under the top band"},  {300, 119, kBlack, "line under the top band"},
    {839, 119, kBlack, "line under the top band"}, {255, 126, kBlack, "first grille bar"},
    {258, 149, kBlack, "first grille bar, last row"}, {259, 126, kBlack, "dot of the first bar"},
    {260, 126, kBand, "gap after the dot"},        {260, 140, kBand, "gap between bars"},
    {583, 130, kBlack, "last grille bar"},         {587, 140, kBand, "right of the grille"},
    {5, 5, kBand, "top band left of the plate"},   {590, 60, kBand, "top band between plate and filter"},
    {247, 300, kBand, "centre band beside the pages"},
};
} // namespace

TEST(EditorPaint, FrameAtDesignSize)
{
    EditorRig rig;
    auto& e = rig.e();
    for (const juce::Image& image : {paintEditorOnly(e), paintWithChildren(e)})
        for (const Probe& p : kProbes)
            EXPECT_EQ(argb(image, p.x, p.y), p.colour) << p.what << " (" << p.x << ", " << p.y << ")";

    const auto image = paintEditorOnly(e);
    // A section: light top edge, shade from 2e to 26 downwards, black bottom and right edges.
    const auto lfo1 = e.sectionAreas[3];
    EXPECT_EQ(argb(image, 100, lfo1.getY()), 0xff444444u);
    EXPECT_TRUE(near(image.getPixelAt(100, lfo1.getY() + 1), juce::Colour(0xff2e2e2e), 1));
    EXPECT_TRUE(near(image.getPixelAt(100, lfo1.getCentreY()), juce::Colour(0xff2a2a2a), 1));
    EXPECT_TRUE(near(image.getPixelAt(100, lfo1.getBottom() - 2), juce::Colour(0xff262626), 1));
    EXPECT_EQ(argb(image, 100, lfo1.getBottom() - 1), kBlack);
    EXPECT_EQ(argb(image, lfo1.getRight() - 1, lfo1.getCentreY()), kBlack);
    // A section off the window's edge gets a left edge lighter than its inside.
    const auto env = e.sectionAreas[8];
    EXPECT_GT(image.getPixelAt(env.getX(), env.getY() + 5).getBrightness(),
              image.getPixelAt(env.getX() + 5, env.getY() + 5).getBrightness());

    // Headings: white text in their corners, nothing in the FILTER corner's far side.
    EXPECT_GT(brightPixels(image, {11, 195, 60, 16}), 10) << "LFO 1";
    EXPECT_GT(brightPixels(image, {609, 4, 80, 16}), 10) << "FILTER";
    EXPECT_GT(brightPixels(image, {13, 485, 60, 16}), 10) << "DRIVE";
    EXPECT_EQ(brightPixels(image, {150, 230, 90, 20}), 0) << "inside LFO 1 below its heading";

    // The plate: texture darkened by its shade; the pages' screen brightest inside.
    const auto plate = image.getPixelAt(500, 60);
    EXPECT_LT(plate.getBrightness(), juce::Colour(0xff414141).getBrightness());
    EXPECT_GT(plate.getBrightness(), juce::Colour(0xff202020).getBrightness());
    const auto screen = e.sectionAreas[1].getCentre();
    EXPECT_TRUE(near(image.getPixelAt(screen.x, screen.y), juce::Colour(0xff95badf).withBrightness(0.94f), 1));
    // Filter list's frame: the innermost blue layer.
    const auto f = e.filterTypeArea.getCentre();
    EXPECT_TRUE(near(image.getPixelAt(f.x, f.y), juce::Colour(0xff95badf).withBrightness(0.85f), 1));

    // Both pictures leave ink: the product logo in its band, the publisher's on the plate.
    EXPECT_GT(brightPixels(image, e.sectionAreas[2].reduced(10, 5)), 100);
    EXPECT_GT(brightPixels(image, {30, 30, 300, 60}), 100);
}

TEST(EditorPaint, EverySizePaintsItsFrame)
{
    EditorRig rig;
    auto& e = rig.e();
    for (auto [W, H] : {std::pair{420, 305}, std::pair{631, 458}, std::pair{1680, 1220}})
    {
        e.setSize(W, H);
        const auto image = paintWithChildren(e);
        const int lineY = e.sectionAreas[2].getY() - 1;
        for (int x : {0, W / 2, W - 1})
            EXPECT_EQ(argb(image, x, lineY), kBlack) << W << " at x " << x;
        const auto g = e.sectionAreas[0];
        const int d = g.getWidth() / 70;
        const int n = g.getWidth() / (2 * d);
        const int first = g.getX() + (g.getWidth() - (2 * n - 1) * d) / 2;
        EXPECT_EQ(argb(image, first, g.getCentreY()), kBlack) << W;
        EXPECT_EQ(argb(image, first + d, g.getCentreY()), kBand) << W;
        EXPECT_EQ(argb(image, first + (2 * n - 2) * d, g.getCentreY()), kBlack) << W;
    }
}

// Largest difference of any channel between two images of one size, and how many
// pixels differ at all.
std::pair<int, int> difference(const juce::Image& a, const juce::Image& b)
{
    int worst = 0, differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int d = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                    std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
            worst = std::max(worst, d);
            differing += d > 0 ? 1 : 0;
        }
    return {worst, differing};
}

// Kept pictures: the third paint copies the frame, the knobs and the keyboard from
// pictures and must look as the first, which drew everything. Only antialiased edges
// drawn into a transparent picture may round differently, by one step.
TEST(EditorPaint, KeptPicturesLookAsDrawn)
{
    EditorRig rig;
    auto& e = rig.e();
    for (int W : {840, 1680})
    {
        e.setSize(W, W * 610 / 840);
        const auto drawn = paintWithChildren(e);
        paintWithChildren(e);
        const auto copied = paintWithChildren(e);
        EXPECT_TRUE(e.framePicture.holdsPicture());
        const auto [worst, differing] = difference(drawn, copied);
        EXPECT_LE(worst, 1) << W;
        EXPECT_LT(differing, W) << W;
    }
}

// A knob turned, or the window resized, after the pictures were kept: the next paints
// show the change as a window that never kept a picture would.
TEST(EditorPaint, KeptPicturesFollowChanges)
{
    EditorRig kept;
    for (int i = 0; i < 3; ++i)
        paintWithChildren(kept.e());
    kept.e().setSize(1000, 1000 * 610 / 840);
    for (int i = 0; i < 3; ++i)
        paintWithChildren(kept.e());
    auto& knob = *kept.e().knobs.front();
    knob.setValue(knob.getMinimum() + 0.8 * (knob.getMaximum() - knob.getMinimum()), juce::sendNotificationSync);

    EditorRig fresh;
    fresh.e().setSize(1000, 1000 * 610 / 840);
    auto& same = *fresh.e().knobs.front();
    same.setValue(knob.getValue(), juce::sendNotificationSync);
    const auto expected = paintWithChildren(fresh.e());
    for (int i = 0; i < 3; ++i)
    {
        const auto [worst, differing] = difference(expected, paintWithChildren(kept.e()));
        EXPECT_LE(worst, 1) << "paint " << i;
        EXPECT_LT(differing, 1000) << "paint " << i;
    }
}

// The editor is opaque: its frame must leave no pixel unpainted at any size, or what
// lay beneath would show through.
TEST(EditorPaint, FrameCoversEveryPixel)
{
    EditorRig rig;
    auto& e = rig.e();
    for (auto [W, H] : {std::pair{420, 305}, std::pair{421, 306}, std::pair{555, 403}, std::pair{631, 458},
                        std::pair{839, 609}, std::pair{1001, 727}, std::pair{1333, 968}, std::pair{1680, 1220}})
    {
        e.setSize(W, H);
        const auto image = paintEditorOnly(e);
        const juce::Image::BitmapData bits(image, juce::Image::BitmapData::readOnly);
        int gaps = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                gaps += bits.getPixelColour(x, y).getAlpha() == 255 ? 0 : 1;
        EXPECT_EQ(gaps, 0) << W << " x " << H;
    }
    EXPECT_TRUE(e.isOpaque());
}

// From 872 to 873 wide the text grows a step while every knob keeps its size: the
// knobs kept as pictures must show their names in the new size.
TEST(EditorPaint, KeptKnobsFollowTheTextSize)
{
    EditorRig kept;
    kept.e().setSize(872, 872 * 610 / 840);
    for (int i = 0; i < 3; ++i)
        paintWithChildren(kept.e());
    const int textBefore = kept.e().lookAndFeel1.fontHeight;
    std::vector<juce::Rectangle<int>> sizesBefore;
    for (const auto& knob : kept.e().knobs)
        sizesBefore.push_back(knob->getLocalBounds());
    kept.e().setSize(873, 873 * 610 / 840);
    ASSERT_NE(kept.e().lookAndFeel1.fontHeight, textBefore);
    for (size_t i = 0; i < sizesBefore.size(); ++i)
        ASSERT_EQ(kept.e().knobs[i]->getLocalBounds(), sizesBefore[i]);

    EditorRig fresh;
    fresh.e().setSize(873, 873 * 610 / 840);
    const auto expected = paintWithChildren(fresh.e());
    const auto shown = paintWithChildren(kept.e());
    for (const auto& knob : kept.e().knobs)
    {
        const auto [worst, differing] = difference(expected.getClippedImage(knob->getBounds()),
                                                   shown.getClippedImage(knob->getBounds()));
        EXPECT_LE(worst, 1) << knob->getName();
    }
}
