// Places the sections, the generated and fixed controls and the pages. Every length is
// a design value for an 840-pixel-wide window scaled to the present width.
#include <algorithm>

#include "ControllerIds.h"
#include "EditorStyle.h"
#include "PluginEditor.h"
#include "Spans.h"

namespace
{
using Rect = juce::Rectangle<int>;

// Controllers of the effect cells, in placing order, and each cell's on-switch.
struct EffectCell
{
    int controllers[6];
    int count;
    int onSwitch;
};
constexpr EffectCell kEffectCells[6] = {
    {{97, 98, 99, 100}, 4, 119},
    {{101, 102, 103, 104}, 4, 120},
    {{106, 107, 108, 109}, 4, 121},
    {{79, 80, 81, 82, 84, 83}, 6, 116},
    {{85, 86, 87, 88, 89, 90}, 6, 117},
    {{91, 92, 93, 95, 96, 94}, 6, 118},
};
constexpr int kEnvelopes[3][4] = {{57, 58, 59, 60}, {22, 23, 24, 25}, {18, 19, 20, 21}};

struct Units
{
    int W, m, a, b, s, u71, u90, u120, u244, u2, u4, u6, u20;

    explicit Units(int width) : W(width)
    {
        m = scale(13);
        a = scale(50);
        b = scale(30);
        s = scale(40);
        u71 = scale(71);
        u90 = scale(90);
        u120 = scale(120);
        u244 = scale(244);
        u2 = scale(2);
        u4 = scale(4);
        u6 = scale(6);
        u20 = scale(20);
    }
    int scale(int k) const { return (int)((float)(k * W) / 840.0f + 0.5f); }

    Rect largeKnob(int cx, int cy) const { return {cx - (5 * a) / 8, cy - a / 2, (5 * a) / 4, a + b}; }
    Rect smallKnob(int cx, int cy) const { return {cx - (5 * s) / 8, cy - s / 2, (5 * s) / 4, s + b}; }
    // Centre of cell k of four spread over r.
    int cellCentre(const Rect& r, int k) const
    {
        const int free = r.getWidth() - 4 * s;
        const int g = free / 4;
        const int off = (free - 3 * g) / 2;
        return r.getX() + off + s / 2 + k * (s + g);
    }
};
} // namespace

void VelmoraAudioProcessorEditor::resized()
{
    framePicture.forget();
    const Units u(getWidth());
    margin = u.m;
    headingFont = juce::Font((float)u.scale(14), juce::Font::plain);

    // The knobs draw their names in this size. A knob whose size stays the same keeps
    // its picture across a resize, so it must forget it when the size of its text changes.
    if (lookAndFeel1.fontHeight != u.m)
    {
        lookAndFeel1.fontHeight = u.m;
        for (auto& knob : knobs)
            knob->repaint();
    }
    for (VelmoraLookAndFeel2* look : {static_cast<VelmoraLookAndFeel2*>(&lookAndFeel2),
                                      static_cast<VelmoraLookAndFeel2*>(&lookAndFeel3),
                                      static_cast<VelmoraLookAndFeel2*>(&lookAndFeel4)})
    {
        look->labelFontHeight = (float)u.m;
        look->smallFontHeight = (float)((11 * u.m) / 13);
    }

    const int W = u.W;
    sectionAreas[2] = {-2, u.u120, u.u244 + 4, u.u71};
    for (int k = 0; k < 3; ++k)
        sectionAreas[3 + k] = {-2, u.u120 + u.u71 + k * u.u90, u.u244 + 4, u.u90};
    sectionAreas[6] = {W - u.u244, 0, u.u244 + 2, u.u120};
    sectionAreas[7] = {W - u.u244, u.u120, u.u244 + 2, u.u71};
    for (int k = 0; k < 3; ++k)
        sectionAreas[8 + k] = {W - u.u244, u.u120 + u.u71 + k * u.u90, u.u244 + 2, u.u90};

    // A controller without a control (a parameter missing from the layout) is skipped.
    auto placeKnob = [this](int id, Rect bounds) {
        if (const auto found = knobIndex.find(id); found != knobIndex.end())
            knobs[(size_t)found->second]->setBounds(bounds);
    };
    auto placeButton = [this](int key, Rect bounds) {
        if (const auto found = buttonIndex.find(key); found != buttonIndex.end())
            buttons[(size_t)found->second]->setBounds(bounds);
    };

    // FILTER: the cutoff large, the other three small and a quarter knob higher; the
    // list in the middle third at the bottom.
    {
        const Rect r = sectionAreas[6];
        const int cy = r.getY() + (r.getHeight() - r.getHeight() / 10) / 2;
        placeKnob(ctl::kFilterCutoff, u.largeKnob(u.cellCentre(r, 0), cy));
        const int ids[3] = {ctl::kFilterResonance, ctl::kFilterEnvAmount, ctl::kFilterOffset};
        for (int k = 0; k < 3; ++k)
            placeKnob(ids[k], u.smallKnob(u.cellCentre(r, k + 1), cy).translated(0, -(u.s / 4)));
        const int h1 = std::max(0, r.getHeight() - u.m);
        const int hh = std::min((3 * u.m) / 2, h1);
        filterTypeArea = {r.getX() + r.getWidth() / 3, r.getY() + h1 - hh, std::max(0, r.getWidth() / 3), hh};
        filterTypeBox.setBounds(filterTypeArea.getX() + u.u2 + 1, filterTypeArea.getY() + 1,
                                std::max(0, filterTypeArea.getWidth() - u.u2 - 2), std::max(0, hh - 2));
    }

    // OUTPUT: two switches in the first column, glide and volume beside them.
    {
        const Rect r = sectionAreas[7];
        const int cut = std::min(r.getWidth(), u.m);
        const int x1 = r.getX() + cut;
        const int w1 = r.getWidth() - cut;
        const int c0 = std::min(w1 / 3, w1);
        const int w2 = w1 - c0;
        const int c1 = std::min(w1 / 3, w2);
        const int c2 = w2 - c1;
        const int q = std::min(r.getHeight() / 4, r.getHeight());
        const int p = (int)(0.7 * u.m);
        const int R = std::max(0, r.getHeight() - q - 2 * p);
        const int h = std::min(R / 2, R);
        placeButton(ctl::kMonoMode, {x1, r.getY() + q + p, std::max(0, c0), h});
        placeButton(ctl::kArpOn, {x1, r.getY() + q + p + h + R / 6, std::max(0, c0), std::min(R - h, R / 2)});
        const int cy = r.getY() + r.getHeight() / 2;
        placeKnob(ctl::kGlide, u.smallKnob(x1 + c0 + c1 / 2, cy));
        placeKnob(ctl::kVolume, u.largeKnob(x1 + c0 + c1 + c2 / 2, cy));
    }

    // Envelopes: four small knobs in a row.
    for (int k = 0; k < 3; ++k)
    {
        const Rect r = sectionAreas[8 + k];
        const int cy = r.getY() + r.getHeight() / 2;
        for (int i = 0; i < 4; ++i)
            placeKnob(kEnvelopes[k][i], u.smallKnob(u.cellCentre(r, i), cy));
    }

    // LFOs: the shape column, the rate knob, skew and fade-in above sync and reset.
    for (int n = 0; n < 3; ++n)
    {
        const Rect r = sectionAreas[3 + n];
        const int L = ctl::lfoShape(n);
        const int cut = std::min(r.getWidth(), u.m);
        const int xs = r.getX() + cut;
        const int ws = r.getWidth() - cut;
        const int cw = std::min(ws / 5, ws);
        const int t = std::min(r.getHeight() / 6, r.getHeight());
        const int p = (int)(0.5 * u.m);
        const int R = std::max(0, r.getHeight() - t - 2 * p);
        const int q = (int)((unsigned)R >> 2);
        int y = r.getY() + t + p;
        int left = R;
        for (int j = 0; j < 4; ++j)
        {
            const int h = std::min(q, left);
            placeButton(j * 1000 + L, {xs, y, std::max(0, cw), h});
            y += h;
            left -= h;
        }

        const int X1 = xs + cw;
        const int W1 = ws - cw;
        const int t1 = std::min(W1 / 3, W1);
        const int rest = W1 - t1;
        placeKnob(L + ctl::kLfoRateOffset, u.largeKnob(X1 + t1 / 2, r.getY() + r.getHeight() / 2));

        const int bt = std::min(r.getHeight() / 3, r.getHeight());
        const int rowH = (5 * q) / 4;
        const int rowY = r.getY() + r.getHeight() - bt + (bt - rowH) / 2;
        const int half = std::min(rest / 2, rest);
        placeButton(L + ctl::kLfoSyncOffset, {X1 + t1, rowY, half, rowH});
        resetButtons[(size_t)n].setBounds(X1 + t1 + half, rowY, rest - half, rowH);

        const int t2 = std::min(W1 / 3, rest);
        const int cy2 = r.getY() + (r.getHeight() - bt) / 2;
        placeKnob(L + ctl::kLfoSkewOffset, u.smallKnob(X1 + t1 + t2 / 2, cy2));
        placeKnob(L + ctl::kLfoFadeInOffset, u.smallKnob(X1 + t1 + t2 + (rest - t2) / 2, cy2));
    }

    // Centre frame between the two columns, from the product logo to the keyboard strip.
    const int L = sectionAreas[2].getRight();
    {
        const int G = sectionAreas[6].getX() - L;
        const int top = sectionAreas[2].getBottom();
        const int bottom = sectionAreas[5].getBottom();
        sectionAreas[1] = {L + G / 30, top + G / 15, std::max(0, G - 2 * (G / 30)),
                           std::max(0, bottom - top - 2 * (G / 15))};
    }

    // Pages and their three switches.
    {
        const Rect c = sectionAreas[1];
        const int pw = std::max(0, c.getWidth() - 2 * (c.getWidth() / 10));
        const int px = c.getX() + c.getWidth() / 10;
        const int hr = std::max(0, c.getHeight() - (13 * u.m) / 20);
        const int rowH = std::min((3 * u.m) / 2, hr);
        spans columns = fromSplit({px - 1, px - 1 + pw + 2}, 3);
        columns[1].start += 1;
        columns[1].end -= 1;
        const auto cells = GridLayoutWithWidthsAndHeights(columns, {{c.getY(), c.getY() + rowH}});
        mainButton.setBounds(cells[0]);
        modMatrixButton.setBounds(cells[1]);
        sequencerButton.setBounds(cells[2]);

        const int g = std::min(u.u4, hr - rowH);
        const int py = c.getY() + rowH + g;
        const int ph = hr - rowH - g;
        mainPanel.setBounds(px, py, pw, ph);
        modMatrixPanel.setBounds(px, py, pw, ph);
        arpPanel.setBounds(px - c.getWidth() / 11, py, std::max(0, pw + 2 * (c.getWidth() / 11)), std::max(0, ph));
        for (juce::Component* page : {static_cast<juce::Component*>(&mainPanel),
                                      static_cast<juce::Component*>(&modMatrixPanel),
                                      static_cast<juce::Component*>(&arpPanel)})
            page->setLookAndFeel(&lookAndFeel2);
    }

    // The grille in the upper half of the logo band and the link row in its lower half.
    {
        const Rect r = sectionAreas[2];
        const int hf = std::min(r.getHeight() / 2, r.getHeight());
        const int W0 = std::max(0, sectionAreas[6].getX() - L - 2 * u.u6);
        sectionAreas[0] = {L + u.u6, r.getY() + u.u6, W0, std::max(0, r.getHeight() - hf - 2 * u.u6)};
        const int rowTop = r.getY() + r.getHeight() - hf + u.u6;
        linkCells = GridLayoutWithWidthsAndHeights(fromProportionalSplit({L + u.u6, L + u.u6 + W0}, {1, 6, 6, 6, 1}),
                                                   {{rowTop, rowTop + std::max(0, hf - 2 * u.u6)}});
        moreSoundsButton.setBounds(linkCells[1]);
        publisherButton.setBounds(linkCells[2]);
        partnerButton.setBounds(linkCells[3]);
    }

    // Keyboard and effect switches under the left column; the keyboard over the effect row.
    {
        const int yb = sectionAreas[5].getBottom();
        const int w5 = sectionAreas[5].getWidth();
        const int hw = std::min(w5 / 2, w5);
        keyboardButton.setBounds(0, yb, hw, u.u20);
        effectsButton.setBounds(hw, yb, w5 - hw, u.u20);
        const int by = yb + u.u20;
        const int bh = std::max(0, getHeight() - by);
        effectCells = GridLayoutWithWidthsAndHeights(fromProportionalSplit({0, W + 1}, {2, 2, 2, 3, 3, 3}),
                                                     {{by, by + bh}});
        keyboardPanel.setBounds(0, by, W, bh);
    }

    // Effect cells: the on-switch at the top right, the knobs in two rows.
    for (size_t j = 0; j < effectCells.size() && j < std::size(kEffectCells); ++j)
    {
        const Rect e = effectCells[j];
        const EffectCell& cell = kEffectCells[j];
        const int th = (3 * u.m) / 2;
        const int tw = std::max(0, (3 * th) / 2);
        placeButton(cell.onSwitch, {e.getRight() - tw, e.getY() + u.m / 6, tw, th});

        const spans rows = fromProportionalSplit({e.getY(), e.getBottom()}, {2, 8, 8, 1});
        const int nc = cell.count / 2;
        const int step = (e.getWidth() - nc * u.s) / nc + u.s;
        const int x0 = step / 2 - (5 * u.s) / 8;
        for (int i = 0; i < cell.count; ++i)
        {
            const span row = i < nc ? rows[1] : rows[2];
            const int cr = (row.start + row.end) / 2;
            placeKnob(cell.controllers[i], {e.getX() + (i % nc) * step + x0, cr - u.s / 2, (5 * u.s) / 4, u.s + u.b});
        }
    }
}
