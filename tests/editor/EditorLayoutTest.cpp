/*
 * Recomputes the editor layout independently in ExpectedLayout for any window size and compares
 * it, rectangle by rectangle, with what the editor placed, which actualLayout reads back into a
 * map. Both maps use one naming scheme: k plus a controller id for knobs, b plus a button key, sec
 * plus a section index, and link, cell or reset plus a position. The design size is also pinned to
 * literal rectangles. Several sizes run through the rules, the margin and fonts are checked to
 * follow the width, and a repeated resized() must move nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EditorTestAccess.h"

namespace
{
using Rect = juce::Rectangle<int>;

// The placement rules written out on their own, for any width W and height H.
struct ExpectedLayout
{
    std::map<std::string, Rect> at;   // "k28", "b2042", "sec3", "link1", "cell5", "main", ...

    // Scales a design length k to width W, rounding to nearest. For example, scaled(13, 420) is
    // 5460 / 840 = 6.5, rounded up to 7, the margin SmallestSizeUnits expects.
    static int scaled(int k, int W) { return (int)((float)(k * W) / 840.0f + 0.5f); }

    // Boundary k of a proportional cut of [start, end) by the weights.
    static int cut(int start, int end, std::initializer_list<int> weights, int k)
    {
        // Sums the weights before boundary k, then interpolates with integer division. For
        // example, weights {1, 6, 6, 6, 1} over [252, 590) with k = 1 give total 20 and before 1,
        // so 252 + 338 / 20 = 268, the left edge of link1. k = 0 returns start.
        int total = 0, before = 0, i = 0;
        for (int w : weights)
        {
            total += w;
            if (i++ < k)
                before += w;
        }
        return start + (before * (end - start)) / total;
    }

    ExpectedLayout(int W, int H)
    {
        // Design-size units: m is the margin, a and s are the large and small knob sizes, and b is
        // the height added below each knob. At width 840 each equals its literal value.
        const int m = scaled(13, W), a = scaled(50, W), b = scaled(30, W), s = scaled(40, W);
        const int u71 = scaled(71, W), u90 = scaled(90, W), u120 = scaled(120, W), u244 = scaled(244, W);
        const int u2 = scaled(2, W), u4 = scaled(4, W), u6 = scaled(6, W), u20 = scaled(20, W);
        // A knob centred on (cx, cy) is 5/4 of its size wide, starts half a size above cy, and is
        // its size plus b tall. At 840 a large knob is 62 by 80 and a small one 50 by 70.
        auto large = [&](int cx, int cy) { return Rect(cx - 5 * a / 8, cy - a / 2, 5 * a / 4, a + b); };
        auto small = [&](int cx, int cy) { return Rect(cx - 5 * s / 8, cy - s / 2, 5 * s / 4, s + b); };
        // Returns the centre x of the k-th of four small knobs spread across r. The space left
        // after four knobs is cut into gaps of free / 4, three gaps sit between the knobs, and the
        // remainder is split at both ends. For sec6 at 840, free is 86 and g is 21, so knob 0 is
        // centred at 596 + 11 + 20 = 627, giving k28 its left edge at 596.
        auto centre = [&](Rect r, int k) {
            const int free = r.getWidth() - 4 * s, g = free / 4;
            return r.getX() + (free - 3 * g) / 2 + s / 2 + k * (s + g);
        };
        Rect sec[11];
        // The left column, sections 2 to 5, starts 2 pixels left of the window and is u244 + 4
        // wide. The right column, sections 6 to 10, sits at W - u244 and is u244 + 2 wide. Rows
        // stack as u120, u71 and then three of u90.
        sec[2] = {-2, u120, u244 + 4, u71};
        for (int k = 3; k <= 5; ++k)
            sec[k] = {-2, u120 + u71 + (k - 3) * u90, u244 + 4, u90};
        sec[6] = {W - u244, 0, u244 + 2, u120};
        sec[7] = {W - u244, u120, u244 + 2, u71};
        for (int k = 8; k <= 10; ++k)
            sec[k] = {W - u244, u120 + u71 + (k - 8) * u90, u244 + 2, u90};

        // Filter.
        {
            const Rect r = sec[6];
            // cy is the middle of the top nine tenths of the filter section: (120 - 12) / 2 = 54
            // at 840. That puts k28 at y 29, and the three small knobs sit s/4 higher, at y 24.
            const int cy = r.getY() + (r.getHeight() - r.getHeight() / 10) / 2;
            at["k28"] = large(centre(r, 0), cy);
            for (int k = 1; k <= 3; ++k)
                at["k" + std::to_string(28 + k)] = small(centre(r, k), cy).withY(cy - s / 2 - s / 4);
            // The filter type strip sits in the middle third of the section. It rises from h1, one
            // margin above the section bottom, and is hh = min(1.5 m, h1) tall. The box is inset 1
            // pixel, plus u2 on the left. At 840 this gives {678, 88, 82, 19}.
            const int h1 = std::max(0, r.getHeight() - m), hh = std::min(3 * m / 2, h1);
            const Rect f(r.getX() + r.getWidth() / 3, r.getY() + h1 - hh, r.getWidth() / 3, hh);
            at["filterArea"] = f;
            at["filterBox"] = {f.getX() + u2 + 1, f.getY() + 1, f.getWidth() - u2 - 2, hh - 2};
        }
        // Output.
        {
            const Rect r = sec[7];
            const int x1 = r.getX() + m, w1 = r.getWidth() - m;
            const int c0 = w1 / 3, c1 = w1 / 3, c2 = w1 - c0 - c1;
            // The top quarter q is left clear, p is 0.7 of a margin, and the rest R holds two
            // button rows. At 840: q 17, p 9, R 36, h 18, so b127 is at y 146 and b115 at 146 + 18
            // + 6 = 170.
            const int q = r.getHeight() / 4, p = (int)(0.7 * m), R = r.getHeight() - q - 2 * p, h = R / 2;
            at["b127"] = {x1, r.getY() + q + p, c0, h};
            at["b115"] = {x1, r.getY() + q + p + h + R / 6, c0, std::min(R - h, R / 2)};
            at["k78"] = small(x1 + c0 + c1 / 2, r.getCentreY());
            at["k74"] = large(x1 + c0 + c1 + c2 / 2, r.getCentreY());
        }
        // Envelopes.
        const int env[3][4] = {{57, 58, 59, 60}, {22, 23, 24, 25}, {18, 19, 20, 21}};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 4; ++i)
                at["k" + std::to_string(env[k][i])] = small(centre(sec[8 + k], i), sec[8 + k].getY() + u90 / 2);
        // LFOs.
        for (int n = 0; n < 3; ++n)
        {
            const Rect r = sec[3 + n];
            const int id = 33 + 9 * n;
            // The first fifth of the inner width stacks the four shape buttons, each q high,
            // starting t + p down. At 840: t 15, p 6, q 15, cw 47, so b33 is {11, 212, 47, 15}.
            const int x = r.getX() + m, w = r.getWidth() - m, cw = w / 5;
            const int t = r.getHeight() / 6, p = m / 2, q = (r.getHeight() - t - 2 * p) / 4;
            for (int j = 0; j < 4; ++j)
                at["b" + std::to_string(j * 1000 + id)] = {x, r.getY() + t + p + j * q, cw, q};
            // Past the shape column, the first third holds the large knob id + 1. The rest holds
            // two small knobs above a bottom row that is split between the button id + 4 and the
            // reset button. At 840, rowY is 281 - 30 + 6 = 257 and each half is 63 wide.
            const int X1 = x + cw, W1 = w - cw, t1 = W1 / 3, rest = W1 - t1;
            at["k" + std::to_string(id + 1)] = large(X1 + t1 / 2, r.getY() + r.getHeight() / 2);
            const int bt = r.getHeight() / 3, rowH = 5 * q / 4;
            const int rowY = r.getBottom() - bt + (bt - rowH) / 2;
            at["b" + std::to_string(id + 4)] = {X1 + t1, rowY, rest / 2, rowH};
            at["reset" + std::to_string(n)] = {X1 + t1 + rest / 2, rowY, rest - rest / 2, rowH};
            const int t2 = std::min(W1 / 3, rest), cy2 = r.getY() + (r.getHeight() - bt) / 2;
            at["k" + std::to_string(id + 2)] = small(X1 + t1 + t2 / 2, cy2);
            at["k" + std::to_string(id + 3)] = small(X1 + t1 + t2 + (rest - t2) / 2, cy2);
        }
        // Centre frame and pages.
        const int L = sec[2].getRight(), G = sec[6].getX() - L;
        const int top = sec[2].getBottom(), bottom = sec[5].getBottom();
        sec[1] = {L + G / 30, top + G / 15, G - 2 * (G / 30), bottom - top - 2 * (G / 15)};
        {
            const Rect c = sec[1];
            const int pw = c.getWidth() - 2 * (c.getWidth() / 10), px = c.getX() + c.getWidth() / 10;
            // The three page buttons cut a row two pixels wider than the pages into thirds, with a
            // one-pixel gap on each side of the middle one. The pages fill the height below after
            // a gap of at most u4, and the sequencer page widens by a frame width over 11 on each
            // side.
            const int hr = c.getHeight() - 13 * m / 20, rowH = std::min(3 * m / 2, hr);
            const int x0 = px - 1, len = pw + 2;
            const int edge1 = x0 + len / 3, edge2 = x0 + 2 * len / 3;
            at["mainButton"] = {x0, c.getY(), edge1 - x0, rowH};
            at["modMatrixButton"] = {edge1 + 1, c.getY(), edge2 - edge1 - 2, rowH};
            at["sequencerButton"] = {edge2, c.getY(), x0 + len - edge2, rowH};
            const int g = std::min(u4, hr - rowH), py = c.getY() + rowH + g, ph = hr - rowH - g;
            at["main"] = at["matrix"] = {px, py, pw, ph};
            at["arp"] = {px - c.getWidth() / 11, py, pw + 2 * (c.getWidth() / 11), ph};
        }
        // Grille and link row.
        {
            const Rect r = sec[2];
            // The top half of sec2 less u6 borders is the grille sec0, and the link row fills the
            // bottom half in five weighted cells. The middle three cells carry the link buttons.
            const int hf = r.getHeight() / 2, W0 = sec[6].getX() - L - 2 * u6;
            sec[0] = {L + u6, r.getY() + u6, W0, r.getHeight() - hf - 2 * u6};
            const int y = r.getBottom() - hf + u6;
            for (int k = 0; k < 5; ++k)
            {
                const int x = cut(L + u6, L + u6 + W0, {1, 6, 6, 6, 1}, k);
                const int x2 = cut(L + u6, L + u6 + W0, {1, 6, 6, 6, 1}, k + 1);
                at["link" + std::to_string(k)] = {x, y, x2 - x, hf - 2 * u6};
            }
            at["moreSounds"] = at["link1"];
            at["publisher"] = at["link2"];
            at["partner"] = at["link3"];
        }
        // Keyboard strip and effect row.
        {
            // The keyboard and effects switches split the width of sec5 in halves just below it,
            // and the panel takes the full width and all remaining height.
            const int yb = sec[5].getBottom(), hw = sec[5].getWidth() / 2;
            at["keyboardButton"] = {0, yb, hw, u20};
            at["effectsButton"] = {hw, yb, sec[5].getWidth() - hw, u20};
            const int by = yb + u20, bh = H - by;
            at["keyboardPanel"] = {0, by, W, bh};
            const int lists[6][6] = {{97, 98, 99, 100}, {101, 102, 103, 104}, {106, 107, 108, 109},
                                     {79, 80, 81, 82, 84, 83}, {85, 86, 87, 88, 89, 90}, {91, 92, 93, 95, 96, 94}};
            const int counts[6] = {4, 4, 4, 6, 6, 6};
            const int switches[6] = {119, 120, 121, 116, 117, 118};
            for (int j = 0; j < 6; ++j)
            {
                // Cutting over [0, W + 1) makes the last cell one pixel wider. With weights 2, 2,
                // 2, 3, 3, 3 at 840, cell3 starts at 6 * 841 / 15 = 336 and cell5 ends at 841.
                const int x = cut(0, W + 1, {2, 2, 2, 3, 3, 3}, j), x2 = cut(0, W + 1, {2, 2, 2, 3, 3, 3}, j + 1);
                const Rect e(x, by, x2 - x, bh);
                at["cell" + std::to_string(j)] = e;
                // Each cell's switch sits at its top right, 1.5 margins tall and 1.5 times that
                // wide. At 840 it is 28 by 19, so b119 is at x 84 and y 483.
                const int th = 3 * m / 2, tw = 3 * th / 2;
                at["b" + std::to_string(switches[j])] = {e.getRight() - tw, by + m / 6, tw, th};
                // Cell height is cut by weights 2, 8, 8, 1. The first half of the knobs is centred
                // between r1 and r2 and the second half between r2 and r3, each row spaced by
                // step. At 840, r1, r2 and r3 are 494, 548 and 603, which puts k97 at y 501 and
                // k99 at y 555.
                const int r1 = cut(by, by + bh, {2, 8, 8, 1}, 1), r2 = cut(by, by + bh, {2, 8, 8, 1}, 2);
                const int r3 = cut(by, by + bh, {2, 8, 8, 1}, 3);
                const int nc = counts[j] / 2, step = (e.getWidth() - nc * s) / nc + s, x0 = step / 2 - 5 * s / 8;
                for (int i = 0; i < counts[j]; ++i)
                {
                    // A knob's position in its list picks its row and slot, so a list order such
                    // as 84 before 83 is part of the layout.
                    const int cr = i < nc ? (r1 + r2) / 2 : (r2 + r3) / 2;
                    at["k" + std::to_string(lists[j][i])] = {x + (i % nc) * step + x0, cr - s / 2, 5 * s / 4, s + b};
                }
            }
        }
        for (int k = 0; k < 11; ++k)
            at["sec" + std::to_string(k)] = sec[k];
    }
};

// Knob and button entries come from the editor's own index maps, so every generated control
// appears here, placed or not.
std::map<std::string, Rect> actualLayout(VelmoraAudioProcessorEditor& e)
{
    std::map<std::string, Rect> at;
    for (const auto& [id, index] : e.knobIndex)
        at["k" + std::to_string(id)] = e.knobs[(size_t)index]->getBounds();
    for (const auto& [key, index] : e.buttonIndex)
        at["b" + std::to_string(key)] = e.buttons[(size_t)index]->getBounds();
    for (int k = 0; k < 11; ++k)
        at["sec" + std::to_string(k)] = e.sectionAreas[(size_t)k];
    for (size_t k = 0; k < e.linkCells.size(); ++k)
        at["link" + std::to_string(k)] = e.linkCells[k];
    for (size_t k = 0; k < e.effectCells.size(); ++k)
        at["cell" + std::to_string(k)] = e.effectCells[k];
    for (int n = 0; n < 3; ++n)
        at["reset" + std::to_string(n)] = e.resetButtons[(size_t)n].getBounds();
    at["filterArea"] = e.filterTypeArea;
    at["filterBox"] = e.filterTypeBox.getBounds();
    at["mainButton"] = e.mainButton.getBounds();
    at["modMatrixButton"] = e.modMatrixButton.getBounds();
    at["sequencerButton"] = e.sequencerButton.getBounds();
    at["main"] = e.mainPanel.getBounds();
    at["matrix"] = e.modMatrixPanel.getBounds();
    at["arp"] = e.arpPanel.getBounds();
    at["moreSounds"] = e.moreSoundsButton.getBounds();
    at["publisher"] = e.publisherButton.getBounds();
    at["partner"] = e.partnerButton.getBounds();
    at["keyboardButton"] = e.keyboardButton.getBounds();
    at["effectsButton"] = e.effectsButton.getBounds();
    at["keyboardPanel"] = e.keyboardPanel.getBounds();
    return at;
}

// The controls with no place in the window: the sequencer page has its own for them.
const std::vector<std::string> kNeverPlaced = {"k71", "k72", "k73", "b114", "k125"};
} // namespace

TEST(EditorLayout, DesignSizeMatchesTheKnownRectangles)
{
    EditorRig rig;
    const auto at = actualLayout(rig.e());
    const std::map<std::string, Rect> known = {
        {"sec0", {252, 126, 338, 24}},    {"sec1", {257, 214, 328, 224}},     {"sec2", {-2, 120, 248, 71}},
        {"sec3", {-2, 191, 248, 90}},     {"sec4", {-2, 281, 248, 90}},       {"sec5", {-2, 371, 248, 90}},
        {"sec6", {596, 0, 246, 120}},     {"sec7", {596, 120, 246, 71}},      {"sec8", {596, 191, 246, 90}},
        {"sec9", {596, 281, 246, 90}},    {"sec10", {596, 371, 246, 90}},     {"link0", {252, 162, 16, 23}},
        {"link1", {268, 162, 102, 23}},   {"link2", {370, 162, 101, 23}},     {"link3", {471, 162, 102, 23}},
        {"link4", {573, 162, 17, 23}},    {"cell0", {0, 481, 112, 129}},      {"cell1", {112, 481, 112, 129}},
        {"cell2", {224, 481, 112, 129}},  {"cell3", {336, 481, 168, 129}},    {"cell4", {504, 481, 168, 129}},
        {"cell5", {672, 481, 169, 129}},  {"filterArea", {678, 88, 82, 19}},  {"k28", {596, 29, 62, 80}},
        {"k29", {663, 24, 50, 70}},       {"filterBox", {681, 89, 78, 17}},   {"b127", {609, 146, 77, 18}},
        {"b115", {609, 170, 77, 18}},     {"k78", {699, 135, 50, 70}},        {"k74", {771, 130, 62, 80}},
        {"k57", {602, 216, 50, 70}},      {"b33", {11, 212, 47, 15}},         {"b1033", {11, 227, 47, 15}},
        {"b2033", {11, 242, 47, 15}},     {"b3033", {11, 257, 47, 15}},       {"k34", {58, 211, 62, 80}},
        {"b37", {120, 257, 63, 18}},      {"reset0", {183, 257, 63, 18}},     {"k35", {126, 201, 50, 70}},
        {"k36", {189, 201, 50, 70}},      {"mainButton", {288, 214, 88, 19}}, {"modMatrixButton", {377, 214, 87, 19}},
        {"sequencerButton", {465, 214, 89, 19}}, {"main", {289, 237, 264, 193}}, {"arp", {260, 237, 322, 193}},
        {"moreSounds", {268, 162, 102, 23}}, {"keyboardButton", {0, 461, 124, 20}}, {"effectsButton", {124, 461, 124, 20}},
        {"keyboardPanel", {0, 481, 840, 129}}, {"b119", {84, 483, 28, 19}},  {"k97", {3, 501, 50, 70}},
        {"k99", {3, 555, 50, 70}},
    };
    for (const auto& [name, rect] : known)
    {
        // Checks that each name exists before comparing its rectangle, so a missing entry reports
        // the name instead of throwing from at().
        ASSERT_EQ(at.count(name), 1u) << name;
        EXPECT_EQ(at.at(name), rect) << name;
    }
    // The lower effect knobs reach below the window; the part outside is clipped.
    EXPECT_EQ(at.at("k99").getBottom(), 625);
}

TEST(EditorLayout, EverySizeFollowsTheRules)
{
    EditorRig rig;
    auto& e = rig.e();
    // The sizes are the design size, both limits, and two sizes in between at roughly the design
    // ratio, where the rounding in scaled is exercised.
    for (auto [W, H] : {std::pair{840, 610}, std::pair{420, 305}, std::pair{1680, 1220}, std::pair{1000, 726},
                        std::pair{631, 458}})
    {
        e.setSize(W, H);
        const ExpectedLayout expected(W, H);
        const auto at = actualLayout(e);
        for (const auto& [name, rect] : expected.at)
        {
            ASSERT_EQ(at.count(name), 1u) << name;
            EXPECT_EQ(at.at(name), rect) << name << " at " << W << "x" << H;
        }
        // Everything generated is placed, except the five the sequencer page stands in for.
        for (const auto& [name, rect] : at)
        {
            // Controls that are never placed must keep empty bounds at the origin. Any other knob
            // or button without an entry in the expected map fails, so a newly generated control
            // needs a rule here.
            const bool never = std::find(kNeverPlaced.begin(), kNeverPlaced.end(), name) != kNeverPlaced.end();
            if (never)
            {
                EXPECT_TRUE(rect.isEmpty() && rect.getPosition().isOrigin()) << name;
            }
            else if (name[0] == 'k' || name[0] == 'b')
            {
                EXPECT_EQ(expected.at.count(name), 1u) << name << " has no rule";
            }
        }

        // Fonts follow the scaled margin. At width 420, m is 7, so the small font height is 11 * 7
        // / 13 = 5 in integer arithmetic.
        const int m = ExpectedLayout::scaled(13, W);
        EXPECT_EQ(e.margin, m);
        EXPECT_EQ(e.lookAndFeel1.fontHeight, m);
        for (const VelmoraLookAndFeel2* look : {static_cast<const VelmoraLookAndFeel2*>(&e.lookAndFeel2),
                                                static_cast<const VelmoraLookAndFeel2*>(&e.lookAndFeel3),
                                                static_cast<const VelmoraLookAndFeel2*>(&e.lookAndFeel4)})
        {
            EXPECT_EQ(look->labelFontHeight, (float)m);
            EXPECT_EQ(look->smallFontHeight, (float)(11 * m / 13));
        }
        EXPECT_EQ(e.headingFont.getHeight(), (float)ExpectedLayout::scaled(14, W));
    }
    EXPECT_EQ(&e.mainPanel.getLookAndFeel(), &e.lookAndFeel2);
    EXPECT_EQ(&e.arpPanel.getLookAndFeel(), &e.lookAndFeel2);
    EXPECT_EQ(&e.modMatrixPanel.getLookAndFeel(), &e.lookAndFeel2);
}

TEST(EditorLayout, SmallestSizeUnits)
{
    EditorRig rig;
    rig.e().setSize(420, 305);
    EXPECT_EQ(rig.e().margin, 7);
    EXPECT_EQ(rig.knob(97).getWidth(), 25);      // (5 s) / 4 with s = 20
    EXPECT_EQ(rig.knob(28).getHeight(), 25 + 15);   // a + b with a = 25
}

TEST(EditorLayout, ResizedTwiceGivesTheSameBounds)
{
    EditorRig rig;
    auto& e = rig.e();
    e.setSize(1000, 726);
    const auto first = actualLayout(e);
    // A second resized() at the same size must reproduce every rectangle and must not append to
    // linkCells or effectCells, which stay at 5 and 6.
    e.resized();
    EXPECT_EQ(actualLayout(e), first);
    EXPECT_EQ(e.linkCells.size(), 5u);
    EXPECT_EQ(e.effectCells.size(), 6u);
}
