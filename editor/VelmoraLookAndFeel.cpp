/*
 * Draws the main look's buttons, switches, bar sliders and knobs. A button's fill follows its
 * state; a switch has a lit or dark rounded face with either a stroked icon or left-aligned text;
 * a bar slider has a shaded thumb under a dark overlay. A knob is a shaded body, a grey track and
 * a blue value arc, a pointer, a fading value and its name. Every size comes from lookGeometry and
 * depends only on the control's height (switches) or width (knobs). The knob body depends only on
 * size, so it is drawn once per size into knobFaces and copied whenever the target has one
 * physical pixel per unit.
 */
#include "VelmoraLookAndFeel.h"

#include "LookGeometry.h"

namespace
{
// Angles are clockwise from twelve o'clock: the point at radius rho along angle a.
juce::Point<float> alongAngle(float cx, float cy, float rho, float a)
{
    // Subtracting halfPi turns a clockwise-from-twelve angle into screen coordinates, where y
    // grows downwards: a = 0 gives (cx, cy - rho), and a = pi/2 gives (cx + rho, cy).
    return {cx + rho * std::cos(a - juce::MathConstants<float>::halfPi),
            cy + rho * std::sin(a - juce::MathConstants<float>::halfPi)};
}
} // namespace

VelmoraLookAndFeel::VelmoraLookAndFeel() = default;
VelmoraLookAndFeel::~VelmoraLookAndFeel() = default;

juce::Typeface::Ptr VelmoraLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // The embedded typeface is tried first; when it resolves nothing, the font goes to
    // LookAndFeel_V4.
    if (auto face = typeface->resolve(font))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont(font);
}

void VelmoraLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                              const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    juce::Colour fill;
    // States are checked in this order: disabled, toggled on, pressed, hovered, then the button's
    // own colour. A toggled button keeps its dark fill even while hovered or pressed.
    if (!button.isEnabled())
        fill = juce::Colour(0x7714161Bu);
    else if (button.getToggleState())
        fill = juce::Colour(0x99000800u);
    else if (shouldDrawButtonAsDown)
        fill = juce::Colour(0x773A4857u);
    else if (shouldDrawButtonAsHighlighted)
        fill = juce::Colour(0x77576877u);
    else
        fill = button.findColour(juce::TextButton::buttonColourId);

    const auto bounds = button.getLocalBounds();
    g.setColour(fill);
    g.fillRect(bounds);

    // Only a colour with all four channels zero gets the 1-pixel black outline, so a transparent
    // button still shows its edge.
    if (fill.getARGB() == 0x00000000u)
    {
        g.setColour(juce::Colours::black);
        g.drawRect(bounds, 1);
    }
}

void VelmoraLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const int h = button.getHeight();
    const float s = lookGeometry::switchSize(h);
    const float cy = (float) h / 2.0f;
    const auto r = lookGeometry::switchBounds(h);
    const float corner = 1.5f;

    if (button.getToggleState())
    {
        // Radial gradient (last argument true) centred 0.6 s from the left at mid-height, with its
        // dark edge at radius 0.5 s; the stops at 0.2 and 0.3 hold a bright band near the centre.
        juce::ColourGradient on(juce::Colour(0xFF70CFFFu), 0.6f * s, cy,
                                juce::Colour(0xFF007589u), 0.6f * s + 0.5f * s, cy, true);
        on.addColour(0.2, juce::Colour(0xFF00C6FFu));
        on.addColour(0.3, juce::Colour(0xFF00C6FFu));
        g.setGradientFill(on);
        g.fillRoundedRectangle(r, corner);
    }
    else
    {
        const float gy = cy + 0.4f * s;
        // The off face's gradient is centred 0.4 s below mid-height with radius 0.8 s. The
        // translucent white strip drawn after it, 0.84 s wide and 0.08 s high, puts a highlight
        // near the bottom.
        juce::ColourGradient off(juce::Colour(0xFF455860u), 0.6f * s, gy,
                                 juce::Colour(0xFF535E66u), 0.6f * s + 0.8f * s, gy, true);
        off.addColour(0.9, juce::Colour(0xFF353D42u));
        g.setGradientFill(off);
        g.fillRoundedRectangle(r, corner);
        g.setColour(juce::Colour(0x55FFFFFFu));
        g.fillRoundedRectangle(0.18f * s, cy + 0.32f * s, 0.84f * s, 0.08f * s, corner);
    }

    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(r, corner, 1.0f);

    auto ink = button.findColour(juce::ToggleButton::textColourId);
    if (!button.isEnabled())
        ink = ink.withMultipliedAlpha(0.5f);
    g.setColour(ink);

    const auto text = button.getButtonText();
    // A one-character text is a key for an icon: its path is stroked in the icon box and no text
    // is drawn.
    if (text.length() == 1)
    {
        const auto icon = lookGeometry::switchIcon(text[0], lookGeometry::switchIconBox(h));
        g.strokePath(icon, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
        return;
    }

    const int left = lookGeometry::switchTextLeft(h);
    g.setFont(juce::Font("Arial", (float) fontHeight, juce::Font::plain));
    // The text starts right of the switch at switchTextLeft, with the remaining width clamped at
    // zero. drawFittedText may use up to 10 lines or squash the text to fit.
    g.drawFittedText(text, left, 0, std::max(button.getWidth() - left - 2, 0), h,
                     juce::Justification::centredLeft, 10);
}

void VelmoraLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float, juce::Slider::SliderStyle,
                                          juce::Slider&)
{
    const auto area = juce::Rectangle<int>(x, y, width, height);
    g.setColour(juce::Colour(0xFF636363u));
    g.fillRect(area);

    // The thumb's gradient runs top to bottom, dark to light through a mid grey.
    const auto thumb = lookGeometry::barThumb(x, y, width, height, sliderPos);
    juce::ColourGradient thumbFill(juce::Colour(0xFF353535u), (float) thumb.getX(), (float) thumb.getY(),
                                   juce::Colour(0xFF7F7F7Fu), (float) thumb.getX(),
                                   (float) thumb.getBottom(), false);
    thumbFill.addColour(0.5, juce::Colour(0xFF666666u));
    g.setGradientFill(thumbFill);
    g.fillRect(thumb);

    juce::ColourGradient shade(juce::Colour(0xAA000000u), (float) x, (float) y,
                               juce::Colour(0xAA000000u), (float) x, (float) (y + height), false);
    shade.addColour(0.4, juce::Colours::transparentBlack);
    g.setGradientFill(shade);
    g.fillRect(area);

    g.setColour(juce::Colours::black);
    g.drawRect(area.toFloat(), 1.0f);
}

void VelmoraLookAndFeel::drawKnobFace(juce::Graphics& g, float x, float y, float w, float h)
{
    // The same geometry as drawRotarySlider: the body's diameter d is the knob's diameter less
    // three arc widths and 5 pixels, centred one radius below the top, which leaves room for the
    // arcs around it.
    const float r = lookGeometry::knobRadius((int) w);
    const float arc = (float) lookGeometry::knobArcWidth((int) w);
    const float cx = x + w / 2.0f;
    const float cy = y + r;
    const float d = 2.0f * r - 3.0f * arc - 5.0f;

    const auto body = juce::Rectangle<float>(d, d).withCentre({cx, cy});
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF808080u), cx - d / 2.0f, cy - d,
                                           juce::Colours::black, cx + d / 2.0f, cy + d, false));
    g.fillEllipse(body);
    // The inner disc is inset by 2.5 and shaded across the whole knob box, against the outer
    // disc's diagonal shading, so a ring shows between them.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF606060u), x, y, juce::Colour(0xFF171717u), x + w,
                                           y + h, false));
    g.fillEllipse(body.reduced(2.5f));
    g.setColour(juce::Colour(0xFF111111u));
    g.drawEllipse(body, 1.5f);
}

void VelmoraLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float a0, float a1, juce::Slider& slider)
{
    const float w = (float) width, h = (float) height;
    const float r = lookGeometry::knobRadius(width);
    const float arc = (float) lookGeometry::knobArcWidth(width);
    const float cx = (float) x + w / 2.0f;
    const float cy = (float) y + r;
    // Pointer angle: sliderPos 0 gives a0, 1 gives a1 and 0.5 the midpoint.
    const float a = a0 + sliderPos * (a1 - a0);
    const float d = 2.0f * r - 3.0f * arc - 5.0f;
    const bool enabled = slider.isEnabled();

    // Body, face and the body's rim: the same for every knob of this size, so copied from
    // a picture where the target's pixels are the picture's.
    if (keepKnobFaces && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
    {
        // The body's box in knob-local coordinates, grown by 2 for the 1.5 rim stroke and rounded
        // outwards to whole pixels; the picture is drawn once per width and height, with
        // drawKnobFace at origin 0.
        const auto area = juce::Rectangle<float>(d, d).withCentre({w / 2.0f, r}).expanded(2.0f)
                              .getSmallestIntegerContainer();
        const auto& face = knobFaces.get(width, height, area,
                                         [w, h](juce::Graphics& canvas) { drawKnobFace(canvas, 0.0f, 0.0f, w, h); });
        // The image is drawn with the context's opacity, so it is set to 1 to copy the face
        // unchanged.
        g.setOpacity(1.0f);
        g.drawImageAt(face, x + area.getX(), y + area.getY());
    }
    else
        drawKnobFace(g, (float) x, (float) y, w, h);

    // Track and value arcs.
    const juce::PathStrokeType arcStroke(arc, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const float arcRadius = r - arc;
    juce::Path track;
    // When enabled, the grey track runs from the value to the end and the blue arc from the start
    // to the value, meeting at a. A disabled knob shows the whole track grey and no blue arc.
    track.addCentredArc(cx, cy, arcRadius, arcRadius, 0.0f, enabled ? a : a0, a1, true);
    g.setColour(juce::Colour(0xFF5F5F5Fu));
    g.strokePath(track, arcStroke);
    if (enabled)
    {
        juce::Path value;
        value.addCentredArc(cx, cy, arcRadius, arcRadius, 0.0f, a0, a, true);
        g.setColour(juce::Colour(0xFF00C6FFu));
        g.strokePath(value, arcStroke);
    }

    // Pointer.
    juce::Path pointer;
    // A short line from 0.35 d to 0.175 d out from the centre, inside the body.
    pointer.startNewSubPath(alongAngle(cx, cy, 0.35f * d, a));
    pointer.lineTo(alongAngle(cx, cy, 0.175f * d, a));
    g.setColour(juce::Colour(0xFFBBBBBBu));
    g.strokePath(pointer, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));

    // Value over the knob while it glows (the hover animation sets the background's alpha).
    const auto glow = slider.findColour(juce::Slider::backgroundColourId).getAlpha();
    // The text takes the colour's alpha, so the value fades with the glow. Its box is the knob's
    // size centred on the body's centre, with a font of 0.7 times the arc radius.
    if (enabled && glow > 0)
    {
        g.setColour(juce::Colours::white.withAlpha(glow));
        g.setFont(juce::Font(0.7f * (r - arc)));
        g.drawFittedText(slider.getTextFromValue(slider.getValue()),
                         (int) cx - width / 2, (int) cy - height / 2, width, height,
                         juce::Justification::centred, 3);
    }

    // Name under the knob.
    const float fh = (float) fontHeight;
    g.setColour(juce::Colour(0xFF999999u));
    g.setFont(juce::Font("Arial", fh, juce::Font::plain));
    g.drawText(slider.getName(), juce::Rectangle<float>(cx - w / 2.0f, cy + r + 7.0f - fh / 2.0f, w, fh),
               juce::Justification::centredTop, true);
}
