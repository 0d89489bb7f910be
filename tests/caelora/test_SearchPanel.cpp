// A search panel's table without a GL context: the rows' baselines and the canvas from the
// layout, each format's text, which values are believed, and which rows a status writes again.
#include "HUDText.h"
#include "SearchPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A decoder of the test's own: the panel reads its values through the fields its table names.
struct Decoder {
    enum Field { ANGLE, FRACTION, SECONDS };
    double angle = 0, fraction = 0, seconds = 0;
    double value(Field field) const { return field == ANGLE ? angle : field == FRACTION ? fraction : seconds; }
};

using Panel = SearchPanel;
const Panel::Field<Decoder> ROWS[] = {
    {{"Angle: ", Panel::FIXED, 1.0, 2, " deg", -720.0, 720.0, Panel::ON_CHANGE}, Decoder::ANGLE},
    {{"Done: ", Panel::FIXED, 100.0, 2, " %", 0.0, 1.001, Panel::EVERY_STATUS}, Decoder::FRACTION},
    {{"CPU: ", Panel::CPU_TIME, 1.0, 0, "", 0.0, 1e9, Panel::EVERY_STATUS}, Decoder::SECONDS},
};
const glm::mat4 kCamera(1.0f);

Panel makePanel(std::size_t linesAbove = 1) {
    return Panel(ROWS, 3, Panel::Layout{0, linesAbove, 125.0f, 256, 26.0f}, &kCamera);
}

} // namespace

TEST(SearchPanel, TheRowsStandFromTheBottomMarginUpAndTheCanvasReachesOverTheLinesAbove) {
    const Panel panel = makePanel();
    const Panel::Layout& layout = panel.layout();
    EXPECT_EQ(layout.rows, 3u) << "from the table";
    EXPECT_EQ(layout.baseline(2), 10.0f);
    EXPECT_EQ(layout.baseline(1), 25.0f);
    EXPECT_EQ(layout.baseline(0), 40.0f);
    EXPECT_EQ(layout.baseline(-1), 55.0f) << "the line above the rows";
    EXPECT_EQ(layout.height(), 55 + 26);
    EXPECT_EQ(makePanel(0).layout().height(), 40 + 26);
    EXPECT_EQ(panel.column(1024.0f), 899.0f);
    // The rows, the state line, the line above.
    EXPECT_EQ(panel.stateLine(), 3u);
    EXPECT_EQ(panel.lines().text(4), "");
}

TEST(SearchPanel, EachFormatWritesItsText) {
    HUDText check;
    const struct {
        std::size_t row;
        double value;
        double earlier;
        const char* text;
    } cases[] = {
        {0, 57.29577951, 0, "Angle: 57.30 deg"}, {0, -0.001, 0, "Angle: -0.00 deg"}, {1, 0.123456, 0, "Done: 12.35 %"},
        {1, 1.0, 0, "Done: 100.00 %"},           {2, 725.9, 3000, "CPU: 01:02:05"},  {2, 0.0, 0, "CPU: 00:00:00"},
    };
    for(const auto& c : cases) {
        EXPECT_EQ(Panel::text(ROWS[c.row].row, c.value, c.earlier, check), c.text) << c.row << " " << c.value;
    }
}

TEST(SearchPanel, AValueOutOfItsRowsRangeOrNotANumberIsNotBelieved) {
    Panel panel = makePanel();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Decoder values;
        bool believed;
    } cases[] = {{{720.0, 1.001, 1e9}, true}, {{-720.0, 0.0, 0.0}, true}, {{720.01, 0.5, 1}, false},
                 {{1, 1.0011, 1}, false},     {{1, 0.5, -0.001}, false},  {{std::nan(""), 0.5, 1}, false},
                 {{1, 0.5, inf}, false},      {{-inf, 0.5, 1}, false}};
    for(const auto& c : cases) {
        panel.read(ROWS, c.values);
        EXPECT_EQ(panel.plausible(), c.believed)
            << c.values.angle << " " << c.values.fraction << " " << c.values.seconds;
    }
}

TEST(SearchPanel, AStatusWritesEveryRowAtFirstThenTheChangedOnesAndTheEveryStatusOnes) {
    Panel panel = makePanel();
    HUDText check;
    EXPECT_TRUE(std::isnan(panel.written(0))) << "nothing written before the first status";
    // The first status writes every row, zeros too.
    panel.read(ROWS, Decoder{0, 0, 0});
    panel.update(0, check);
    EXPECT_EQ(panel.text(0), "Angle: 0.00 deg");
    EXPECT_EQ(panel.text(1), "Done: 0.00 %");
    EXPECT_EQ(panel.written(0), 0.0);
    // The same values again: the ON_CHANGE row keeps its text, the others are written again.
    panel.setText(0, "kept");
    panel.setText(1, "stale");
    panel.update(0, check);
    EXPECT_EQ(panel.text(0), "kept");
    EXPECT_EQ(panel.text(1), "Done: 0.00 %");
    // A new value writes its row.
    panel.read(ROWS, Decoder{1.5, 0, 0});
    panel.update(0, check);
    EXPECT_EQ(panel.text(0), "Angle: 1.50 deg");
    EXPECT_EQ(panel.value(0), 1.5);
    // The CPU row adds the earlier episodes' time.
    panel.read(ROWS, Decoder{1.5, 0, 60});
    panel.update(3600, check);
    EXPECT_EQ(panel.text(2), "CPU: 01:01:00");
}
