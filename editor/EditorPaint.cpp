// The editor's background: bands, the textured plate with the publisher's logo, the
// grille, the framed sections with their headings, the product logo and the two bevels
// around the pages and the filter-type list.
#include <algorithm>
#include <cmath>

#include "EditorStyle.h"
#include "PlateSurface.h"
#include "PluginEditor.h"
#include "VerticalShade.h"

namespace
{
using Rect = juce::Rectangle<int>;
using juce::Colour;

// A one-pixel line: the rectangle filled, nothing when it is empty.
void line(juce::Graphics& g, int x, int y, int w, int h)
{
    // sectionEdges passes widths such as width - 2 and heights such as height - 1. These are zero
    // or negative for a rectangle a pixel or two across, and then nothing is drawn.
    if (w > 0 && h > 0)
        g.fillRect(x, y, w, h);
}

// Both points share x = 0, so every column of a fill gets the same colours. The stops are
// positions from 0 at top to 1 at bottom.
juce::ColourGradient vertical(float top, float bottom, std::initializer_list<std::pair<double, uint32_t>> stops)
{
    juce::ColourGradient gradient;
    gradient.point1 = {0.0f, top};
    gradient.point2 = {0.0f, bottom};
    gradient.isRadial = false;
    for (const auto& [position, colour] : stops)
        gradient.addColour(position, Colour(colour));
    return gradient;
}

// The stops sit at the top, middle and bottom of r itself, so each section is shaded over its own
// height rather than the window's.
juce::ColourGradient sectionGradient(const Rect& r)
{
    return vertical((float)r.getY(), (float)r.getBottom(),
                    {{0.0, editorstyle::kSectionTop}, {0.5, editorstyle::kSectionMiddle}, {1.0, editorstyle::kSectionBottom}});
}

juce::ColourGradient bevelGradient(const juce::Rectangle<float>& r)
{
    return vertical(r.getY(), r.getBottom(),
                    {{0.0, editorstyle::kBevelTop}, {0.5, editorstyle::kBevelMiddle}, {1.0, editorstyle::kBevelBottom}});
}

// Bottom and right edges dark, top edge light, and a shaded left edge for sections
// that do not start at the window's edge.
void sectionEdges(juce::Graphics& g, const Rect& r)
{
    g.setColour(Colour(editorstyle::kBlack));
    line(g, r.getX(), r.getBottom() - 1, r.getWidth(), 1);
    // This stops one pixel above the bottom, where the bottom line already covers the corner. The
    // light top line below starts at x + 1 and ends before the right column, so it overwrites
    // neither dark edge.
    line(g, r.getRight() - 1, r.getY(), 1, r.getHeight() - 1);
    g.setColour(Colour(editorstyle::kEdgeLight));
    line(g, r.getX() + 1, r.getY(), r.getWidth() - 2, 1);
    // Left-column sections start at x = -2, so their left edge lies off-screen and is skipped. A
    // height above one also keeps the division in the middle stop away from zero.
    if (r.getX() >= 3 && r.getHeight() > 1)
    {
        juce::ColourGradient edge((Colour(editorstyle::kLeftEdgeTop)), (float)r.getX(), (float)r.getY(),
                                  Colour(editorstyle::kLeftEdgeBottom), (float)r.getX(),
                                  (float)(r.getY() + r.getHeight() - 1), false);
        // The middle stop sits one pixel below the top. With height 91 it is at 1/90, so only the
        // top pixel takes the top colour and the rest fades from middle to bottom.
        edge.addColour(1.0 / (r.getHeight() - 1), Colour(editorstyle::kLeftEdgeMiddle));
        g.setGradientFill(edge);
        line(g, r.getX(), r.getY(), 1, r.getHeight() - 1);
    }
}

void heading(juce::Graphics& g, const Rect& r, const char* text, int m)
{
    g.setColour(Colour(editorstyle::kWhite));
    // The text is inset by m at the sides and m/3 at the top and bottom. With m = 13 it starts 13
    // pixels right and 4 down; the final true shortens text that does not fit.
    g.drawText(text, Rect(r.getX() + m, r.getY() + m / 3, std::max(0, r.getWidth() - 2 * m),
                          std::max(0, r.getHeight() - 2 * (m / 3))),
               juce::Justification::topLeft, true);
}

// Whole pixels that a rounded rectangle of that corner fills completely: its bounds
// shrunk by the corner and a pixel for the edge's antialiasing.
Rect solidInside(const juce::Rectangle<float>& r, float corner)
{
    // For example, corner 3 gives inset 4, and a rectangle at x = 100.0 that is 200 wide yields
    // columns 104 to 296.
    const int inset = (int)std::ceil(corner) + 1;
    const int x0 = (int)std::ceil(r.getX()) + inset;
    const int y0 = (int)std::ceil(r.getY()) + inset;
    const int x1 = (int)std::floor(r.getRight()) - inset;
    const int y1 = (int)std::floor(r.getBottom()) - inset;
    // An empty rectangle is returned when nothing is left, so excluding it from the clip removes
    // nothing.
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// A grey bevel around r with a 0.5-inset outline.
void bevel(juce::Graphics& g, const juce::Rectangle<float>& outer, float corner)
{
    g.setGradientFill(bevelGradient(outer));
    g.fillRoundedRectangle(outer, corner);
    g.setColour(Colour(editorstyle::kBevelOutline));
    // The 0.5 inset and 1-pixel stroke keep the outline on whole pixels inside the filled shape.
    g.drawRoundedRectangle(outer.getX() + 0.5f, outer.getY() + 0.5f, outer.getWidth() - 1.0f,
                           outer.getHeight() - 1.0f, corner, 1.0f);
}
} // namespace

void VelmoraAudioProcessorEditor::paint(juce::Graphics& g)
{
    // paintFrame is handed to framePicture as its drawing callback, and resized calls
    // framePicture.forget before laying anything out.
    framePicture.paint(g, getWidth(), getHeight(), Colour(editorstyle::kBackground), 1.0f,
                       [this](juce::Graphics& canvas, bool) { paintFrame(canvas); });
}

void VelmoraAudioProcessorEditor::paintFrame(juce::Graphics& g)
{
    const int W = getWidth();
    const int m = margin;
    const int L = sectionAreas[2].getRight();
    const int bottom = sectionAreas[5].getBottom();
    const int bandTop = sectionAreas[2].getY();

    // Only the gaps the sections leave are filled: the band above both columns, the strip between
    // the columns, and the strip between the columns' bottom and the keyboard panel.
    g.setColour(Colour(editorstyle::kBackground));
    g.fillRect(0, 0, sectionAreas[7].getRight(), bandTop);
    g.fillRect(L, bandTop, sectionAreas[7].getX() - L, bottom - bandTop);
    g.fillRect(0, bottom, sectionAreas[6].getRight(), keyboardPanel.getY() - bottom);

    g.setFont(headingFont);

    // The plate: texture, a shade from the top, and a two-tone outline.
    const int e = sectionAreas[6].getHeight() / 8;
    // e is an eighth of the filter section's height, for example 15 for a height of 120. The plate
    // is inset by e from the window's top-left and from the band's bottom and the right column,
    // and its corner is e/2.
    const juce::Rectangle<float> plate((float)e, (float)e, (float)std::max(0, sectionAreas[7].getX() - 2 * e),
                                       (float)std::max(0, bandTop - 2 * e));
    const float plateCorner = 0.5f * (float)e;
    const auto shade = vertical(plate.getY(), plate.getBottom(),
                                {{0.0, editorstyle::kPlateShadeTop}, {0.1, editorstyle::kPlateShadeNear},
                                 {1.0, editorstyle::kPlateShadeEnd}});
    const auto wholePlate = plate.getSmallestIntegerContainer();
    // The picture is copied pixel for pixel at an integer position. It is used only at physical
    // scale 1 and when the plate's bounds are whole numbers; otherwise the two fills run.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && wholePlate.toFloat() == plate
        && !plate.isEmpty())
    {
        // The same pixels as the two fills below, copied in one pass from a picture made
        // row by row: a tiled fill costs a division per pixel.
        juce::Graphics::ScopedSaveState keep(g);
        juce::Path outline;
        outline.addRoundedRectangle(plate, plateCorner);
        // Clipping to the rounded outline keeps the square picture's corners from showing.
        g.reduceClipRegion(outline);
        g.setOpacity(1.0f);
        g.drawImageAt(shadedPlate(wholePlate, shade), wholePlate.getX(), wholePlate.getY());
    }
    else
    {
        g.setTiledImageFill(plateTexture(), 0, 0, 1.0f);
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.fillRoundedRectangle(plate, plateCorner);
        g.setGradientFill(shade);
        g.fillRoundedRectangle(plate, plateCorner);
    }
    {
        const auto c = plate.getCentre();
        const float w = plate.getWidth();
        const float h = plate.getHeight();
        // The axis from the upper-left to the lower-right point runs along (h, w), perpendicular
        // to the line from the plate's bottom-left to its top-right corner. With the stops at 0.49
        // and 0.51, the outline turns sharply dark above that line and light below it.
        juce::ColourGradient edge(Colour(editorstyle::kPlateEdgeDark), c.x - h, c.y - w,
                                  Colour(editorstyle::kPlateEdgeLight), c.x + h, c.y + w, false);
        edge.addColour(0.49, Colour(editorstyle::kPlateEdgeDark));
        edge.addColour(0.51, Colour(editorstyle::kPlateEdgeLight));
        g.setGradientFill(edge);
        g.drawRoundedRectangle(plate, plateCorner, 1.0f);
    }

    if (publisherLogo.isValid() && publisherLogo.getWidth() > 0 && publisherLogo.getHeight() > 0)
    {
        const auto inner = plate.reduced((float)e);
        // The scale fits the logo inside the plate less e on every side, keeping its proportions.
        // For example, an 800 × 100 logo in a 400 × 60 area gets min(0.5, 0.6) = 0.5; it is 50
        // high and starts 5 pixels down, at the area's left edge.
        const float scale = std::min(inner.getWidth() / (float)publisherLogo.getWidth(),
                                     inner.getHeight() / (float)publisherLogo.getHeight());
        if (scale > 0.0f)
        {
            const float y = inner.getY() + (inner.getHeight() - (float)publisherLogo.getHeight() * scale) / 2.0f;
            g.setOpacity(1.0f);
            g.drawImageTransformed(publisherLogo, juce::AffineTransform::scale(scale).translated(inner.getX(), y));
        }
    }

    g.setColour(Colour(editorstyle::kBlack));
    // A black line runs along the last row of the top band, across the whole window.
    g.fillRect(0, bandTop - 1, W, 1);

    // Grille: bars with a dot at each one's top right.
    {
        const Rect r = sectionAreas[0];
        // d is both the bar width and the gap. For a width of 420, d = 6, n = 35 bars, the 69 bars
        // and gaps cover 414 pixels, the offset is 3 and the dot is 2 pixels.
        const int d = r.getWidth() / 70;
        if (d > 0)
        {
            const int n = r.getWidth() / (2 * d);
            const int dot = std::max(0, r.getWidth() / 210);
            const int offset = std::min(r.getWidth(), (r.getWidth() - (2 * n - 1) * d) / 2);
            int x = r.getX() + offset;
            for (int i = 0; i < n; ++i)
            {
                // Clamping to the right edge keeps the last bar and its gap inside the grille.
                const int bar = std::min(d, r.getRight() - x);
                line(g, x, r.getY(), bar, r.getHeight());
                // The dot sits in the gap just right of the bar's top.
                line(g, x + bar, r.getY(), dot, dot);
                x += bar;
                x += std::min(d, r.getRight() - x);
            }
        }
    }

    // Link row.
    if (linkCells.size() == 5)
    {
        const Rect R(linkCells[0].getX(), linkCells[0].getY(), linkCells[4].getRight() - linkCells[0].getX(),
                     linkCells[0].getHeight());
        // One shade spans the row, so it runs unbroken across the cells. Each cell then gets a
        // dark right edge and a light left edge.
        fillVerticalShade(g, R, sectionGradient(R));
        g.setColour(Colour(editorstyle::kBlack));
        line(g, R.getX(), R.getBottom() - 1, R.getWidth(), 1);
        g.setColour(Colour(editorstyle::kEdgeLight));
        line(g, R.getX(), R.getY(), R.getWidth(), 1);
        for (const auto& c : linkCells)
        {
            g.setColour(Colour(editorstyle::kBlack));
            line(g, c.getRight() - 1, c.getY(), 1, c.getHeight());
            g.setColour(Colour(editorstyle::kEdgeLight));
            line(g, c.getX(), c.getY() + 1, 1, std::max(0, c.getHeight() - 2));
        }
    }

    for (int k = 2; k <= 10; ++k)
    {
        const Rect r = sectionAreas[(size_t)k];
        // Section 6 lies in the top band, which keeps the background and plate painted above it,
        // so it gets only its heading. Headings 0 to 8 belong to sections 2 to 10.
        if (k != 6)
        {
            fillVerticalShade(g, r, sectionGradient(r));
            sectionEdges(g, r);
        }
        heading(g, r, sectionHeadings[(size_t)(k - 2)], m);
    }

    {
        const auto r = sectionAreas[2].toFloat();
        // The logo keeps a 1/32-of-width margin on each side and is centred in what is left,
        // keeping its proportions.
        const float inset = 0.03125f * r.getWidth();
        const juce::Rectangle<float> area(r.getX() + inset, r.getY(), std::max(0.0f, r.getWidth() - 2.0f * inset),
                                          r.getHeight());
        if (productLogo.isValid() && !area.isEmpty())
        {
            g.setOpacity(1.0f);
            g.drawImage(productLogo, area, juce::RectanglePlacement::centred);
        }
    }

    if (!effectCells.empty())
    {
        const Rect first = effectCells.front();
        const Rect row(first.getX(), first.getY(), effectCells.back().getRight() - first.getX(), first.getHeight());
        // Every effect cell comes from one grid row and shares its top and height, so the first
        // cell's gradient shades the whole row at once. Their headings follow the nine section
        // headings, from index 9.
        fillVerticalShade(g, row, sectionGradient(first));
        for (size_t j = 0; j < effectCells.size(); ++j)
        {
            sectionEdges(g, effectCells[j]);
            if (9 + j < sectionHeadings.size())
                heading(g, effectCells[j], sectionHeadings[9 + j], m);
        }
    }

    // The pages' frame: a grey bevel, then a blue screen brightening inwards.
    {
        const Rect c = sectionAreas[1];
        const int d2 = (2 * m) / 3;
        // The bevel reaches 2m/3 beyond the pages at the sides and 2m above and below. With m = 13
        // that is 8 and 26 pixels.
        const juce::Rectangle<float> outer((float)(c.getX() - d2), (float)(c.getY() - 2 * m),
                                           (float)std::max(0, c.getWidth() + 2 * d2),
                                           (float)std::max(0, c.getHeight() + 4 * m));
        {
            // The first blue layer covers the middle of the bevel entirely.
            juce::Graphics::ScopedSaveState keep(g);
            // The solid middle of the first blue layer (corner 3) is cut out, so the bevel is not
            // painted where the blue covers it.
            g.excludeClipRegion(solidInside(c.toFloat(), 3.0f));
            bevel(g, outer, (float)m / 3.0f);
        }
        // t runs from 0 to 4.5. Each layer moves in by 1.5t at the left and top but shrinks by
        // only 2t, so its right and bottom edges move in by 0.5t; its corner grows to 3 + t.
        for (int i = 0; i < 10; ++i)
        {
            const float t = 0.5f * (float)i;
            const juce::Rectangle<float> layer((float)c.getX() + 1.5f * t, (float)c.getY() + 1.5f * t,
                                               std::max(0.0f, (float)c.getWidth() - 2.0f * t),
                                               std::max(0.0f, (float)c.getHeight() - 2.0f * t));
            // Each layer but the last is painted only where the next one leaves it showing.
            juce::Graphics::ScopedSaveState keep(g);
            if (i < 9)
            {
                const float next = t + 0.5f;
                g.excludeClipRegion(solidInside({(float)c.getX() + 1.5f * next, (float)c.getY() + 1.5f * next,
                                                 std::max(0.0f, (float)c.getWidth() - 2.0f * next),
                                                 std::max(0.0f, (float)c.getHeight() - 2.0f * next)},
                                                3.0f + next));
            }
            // Brightness climbs from 0.4 at t = 0 to 0.94 at t = 4.5.
            g.setColour(Colour(editorstyle::kScreenBlue).withBrightness(0.4f + 0.6f * t / 5.0f));
            g.fillRoundedRectangle(layer, 3.0f + t);
        }
        g.setColour(Colour(editorstyle::kPageOutline));
        // The outline traces the first layer's edge with the same corner of 3.
        g.drawRoundedRectangle(c.toFloat(), 3.0f, 1.0f);
    }

    // The filter-type list's frame, the same in small.
    {
        const Rect f = filterTypeArea;
        // The list's bevel extends 2 pixels out. Its four layers are not clipped, so each paints
        // over the last; brightness runs from 0.4 to 0.85, and the first layer has square corners.
        bevel(g, f.expanded(2).toFloat(), 2.0f);
        for (int i = 0; i < 4; ++i)
        {
            const float t = 0.5f * (float)i;
            g.setColour(Colour(editorstyle::kScreenBlue).withBrightness(0.4f + 0.6f * t / 2.0f));
            g.fillRoundedRectangle((float)f.getX() + 1.5f * t, (float)f.getY() + 1.5f * t,
                                   std::max(0.0f, (float)f.getWidth() - 2.0f * t),
                                   std::max(0.0f, (float)f.getHeight() - 2.0f * t), t);
        }
        g.setColour(Colour(editorstyle::kBevelOutline));
        g.drawRoundedRectangle(f.toFloat(), 2.0f, 1.0f);
    }
}
