#include <gtest/gtest.h>

#include "KeptPicture.h"
#include "PixelProbe.h"

namespace
{
// Something with gradients, antialiased edges and text, over an opaque ground.
void drawScene(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff202830));
    g.fillRect(0, 0, 80, 60);
    g.setGradientFill(juce::ColourGradient(juce::Colours::orange, 5.0f, 5.0f, juce::Colours::navy, 70.0f, 50.0f, false));
    g.fillEllipse(6.3f, 4.7f, 50.0f, 41.0f);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.drawLine(2.0f, 55.0f, 77.0f, 13.5f, 1.3f);
    g.setFont(11.0f);
    g.drawText("Kept", 10, 20, 60, 20, juce::Justification::centred);
}

struct Recorder
{
    std::vector<bool> calls;   // intoPicture of every draw
    void operator()(juce::Graphics& g, bool intoPicture)
    {
        calls.push_back(intoPicture);
        drawScene(g);
    }
};

juce::Image paintOnce(KeptPicture& picture, Recorder& recorder, int w = 80, int h = 60,
                      juce::Colour base = juce::Colours::black)
{
    auto image = pixelProbe::canvas(w, h);
    juce::Graphics g(image);
    picture.paint(g, w, h, base, 1.0f, recorder);
    return image;
}
} // namespace

// The first paint draws straight to the target; the second, unchanged, makes the
// picture; later ones copy it. Forgetting, or another size, starts over. Every paint
// gives the same pixels.
TEST(KeptPicture, MadeOnTheSecondUnchangedPaint)
{
    KeptPicture picture;
    Recorder recorder;
    const auto direct = paintOnce(picture, recorder);
    EXPECT_EQ(recorder.calls, std::vector<bool>{false});
    EXPECT_FALSE(picture.holdsPicture());

    const auto made = paintOnce(picture, recorder);
    const auto copied = paintOnce(picture, recorder);
    EXPECT_EQ(recorder.calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(picture.holdsPicture());
    EXPECT_TRUE(pixelProbe::samePixels(direct, made, direct.getBounds()));
    EXPECT_TRUE(pixelProbe::samePixels(direct, copied, direct.getBounds()));

    picture.forget();
    EXPECT_FALSE(picture.holdsPicture());
    paintOnce(picture, recorder);
    paintOnce(picture, recorder, 81, 60);
    EXPECT_EQ(recorder.calls, (std::vector<bool>{false, true, false, false}));

    // A picture is never made for drawing asked for at alternating sizes.
    paintOnce(picture, recorder, 80, 60);
    paintOnce(picture, recorder, 81, 60);
    EXPECT_FALSE(picture.holdsPicture());
}

// An opaque picture copies every pixel, whatever lay beneath; a transparent one blends
// onto what lies beneath as the drawing itself would.
TEST(KeptPicture, OpaqueAndTransparentPictures)
{
    const auto paintOver = [](KeptPicture& picture, juce::Colour base, int times) {
        auto image = pixelProbe::canvas(80, 60);
        for (int i = 0; i < times; ++i)
        {
            image.clear(image.getBounds(), juce::Colours::red);
            juce::Graphics g(image);
            picture.paint(g, 80, 60, base, 1.0f, [](juce::Graphics& canvas, bool) {
                canvas.setColour(juce::Colours::blue.withAlpha(0.5f));
                canvas.fillEllipse(10.5f, 10.5f, 40.0f, 30.0f);
            });
        }
        return image;
    };
    KeptPicture opaque;
    const auto copied = paintOver(opaque, juce::Colours::green, 3);
    EXPECT_TRUE(opaque.holdsPicture());
    EXPECT_EQ(copied.getPixelAt(2, 2), juce::Colours::green) << "the base, not what lay beneath";
    EXPECT_TRUE(pixelProbe::near(copied.getPixelAt(30, 25), juce::Colours::green.interpolatedWith(juce::Colours::blue, 0.5f)));

    KeptPicture transparent;
    const auto direct = paintOver(transparent, juce::Colours::transparentBlack, 1);
    const auto blended = paintOver(transparent, juce::Colours::transparentBlack, 3);
    EXPECT_TRUE(transparent.holdsPicture());
    EXPECT_EQ(blended.getPixelAt(2, 2), juce::Colours::red);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_TRUE(pixelProbe::near(direct.getPixelAt(x, y), blended.getPixelAt(x, y), 1)) << x << "," << y;
}

// On a screen with two physical pixels per unit the picture keeps them all: a one-unit
// line stays two sharp pixels wide.
TEST(KeptPicture, KeepsEveryPhysicalPixel)
{
    KeptPicture picture;
    std::vector<juce::Image> images;
    for (int i = 0; i < 3; ++i)
    {
        auto image = pixelProbe::canvas(80, 60);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        picture.paint(g, 40, 30, juce::Colours::white, 1.0f, [](juce::Graphics& canvas, bool) {
            canvas.fillAll(juce::Colours::white);
            canvas.setColour(juce::Colours::black);
            canvas.fillRect(10, 0, 1, 30);
        });
        images.push_back(image);
    }
    EXPECT_TRUE(picture.holdsPicture());
    for (const auto& image : images)
    {
        EXPECT_EQ(image.getPixelAt(19, 7), juce::Colours::white);
        EXPECT_EQ(image.getPixelAt(20, 7), juce::Colours::black);
        EXPECT_EQ(image.getPixelAt(21, 7), juce::Colours::black);
        EXPECT_EQ(image.getPixelAt(22, 7), juce::Colours::white);
    }
}

// A component's picture is forgotten when the component or any child repaints, and the
// next paint shows the change.
TEST(KeptPicture, ComponentPictureFollowsRepaints)
{
    struct Swatch : juce::Component
    {
        juce::Colour colour = juce::Colours::yellow;
        void paint(juce::Graphics& g) override { g.fillAll(colour); }
    };
    juce::Component parent;
    Swatch owner;
    Swatch child;
    parent.setBounds(0, 0, 40, 40);
    parent.addAndMakeVisible(owner);
    owner.setBounds(5, 5, 30, 30);
    owner.setOpaque(true);
    owner.addAndMakeVisible(child);
    child.setBounds(10, 10, 10, 10);
    child.colour = juce::Colours::blue;
    auto* picture = new KeptComponentPicture(owner);
    owner.setCachedComponentImage(picture);

    const auto paintParent = [&parent] {
        auto image = pixelProbe::canvas(40, 40);
        juce::Graphics g(image);
        parent.paintEntireComponent(g, false);
        return image;
    };
    paintParent();
    paintParent();
    EXPECT_TRUE(picture->holdsPicture());
    EXPECT_EQ(paintParent().getPixelAt(20, 20), juce::Colours::blue);

    child.colour = juce::Colours::green;
    child.repaint();
    EXPECT_FALSE(picture->holdsPicture());
    EXPECT_EQ(paintParent().getPixelAt(20, 20), juce::Colours::green);

    owner.colour = juce::Colours::red;
    owner.repaint();
    EXPECT_EQ(paintParent().getPixelAt(7, 7), juce::Colours::red);
    EXPECT_EQ(paintParent().getPixelAt(7, 7), juce::Colours::red);
    EXPECT_TRUE(picture->holdsPicture());

    owner.setAlpha(0.5f);   // drawn at its opacity, then its picture shown at it
    for (int i = 0; i < 3; ++i)
    {
        const auto faded = paintParent().getPixelAt(7, 7);
        EXPECT_TRUE(pixelProbe::near(faded, juce::Colours::red.withAlpha(0.5f))) << i << pixelProbe::describe(faded);
    }
    EXPECT_TRUE(picture->holdsPicture());
}

// At a fractional scale a drawing placed at an odd position starts half-way into a
// physical pixel, where a picture could only be shown resampled: every paint must give
// the pixels of the first, drawn outright.
TEST(KeptPicture, FractionalScaleDrawsAsTheFirstPaint)
{
    for (const float scale : {1.25f, 1.5f})
    {
        KeptPicture picture;
        Recorder recorder;
        std::vector<juce::Image> images;
        for (int i = 0; i < 3; ++i)
        {
            auto image = pixelProbe::canvas(140, 110);
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.setOrigin({3, 5});
            picture.paint(g, 80, 60, juce::Colours::black, 1.0f, recorder);
            images.push_back(image);
        }
        for (const auto& image : images)
            EXPECT_TRUE(pixelProbe::samePixels(images.front(), image, image.getBounds())) << scale;
    }
}
