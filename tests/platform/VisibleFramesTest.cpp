// Visible frames per monitor from panel struts, over made-up monitor layouts.
#include <gtest/gtest.h>

#include "platform/VisibleFrames.h"

namespace vesk {
namespace {

struct StrutCase {
  const char *name;
  QSize root;
  std::vector<QRect> monitors;
  std::vector<Strut> struts;
  std::vector<QRect> expected;
};

class VisibleFramesTest : public ::testing::TestWithParam<StrutCase> {};

TEST_P(VisibleFramesTest, FromStruts) {
  const StrutCase &c = GetParam();
  EXPECT_EQ(VisibleFrames::fromStruts(c.root, c.monitors, c.struts), c.expected);
}

Strut bottomPanel(int height, int x0, int x1) {
  Strut s;
  s.bottom = height;
  s.bottomStartX = x0;
  s.bottomEndX = x1;
  return s;
}

Strut leftPanel(int width, int y0, int y1) {
  Strut s;
  s.left = width;
  s.leftStartY = y0;
  s.leftEndY = y1;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VisibleFramesTest,
    ::testing::Values(
        StrutCase{"no_panels", {1280, 800}, {{0, 0, 1280, 800}}, {}, {{0, 0, 1280, 800}}},
        // A bottom panel on the first of two monitors leaves the second whole.
        StrutCase{"panel_on_one_monitor",
                  {2560, 800},
                  {{0, 0, 1280, 800}, {1280, 0, 1280, 800}},
                  {bottomPanel(40, 0, 1279)},
                  {{0, 0, 1280, 760}, {1280, 0, 1280, 800}}},
        // Monitors of different heights, bottom-aligned at the root's bottom only for the taller.
        StrutCase{"shorter_monitor_keeps_its_bottom",
                  {2560, 1024},
                  {{0, 0, 1280, 1024}, {1280, 0, 1280, 720}},
                  {bottomPanel(30, 0, 2559)},
                  {{0, 0, 1280, 994}, {1280, 0, 1280, 720}}},
        // A left panel on the inner edge of the second monitor reserves from the root's left edge
        // across the first monitor: the first keeps its full width.
        StrutCase{"panel_on_an_inner_edge",
                  {2560, 800},
                  {{0, 0, 1280, 800}, {1280, 0, 1280, 800}},
                  {leftPanel(1280 + 48, 0, 799)},
                  {{0, 0, 1280, 800}, {1328, 0, 1232, 800}}},
        // Old-style struts cover whole edges; several struts add up per side.
        StrutCase{"whole_edge_struts",
                  {1280, 800},
                  {{0, 0, 1280, 800}},
                  {Strut::wholeEdges(0, 0, 24, 0), Strut::wholeEdges(0, 0, 0, 48), Strut::wholeEdges(0, 60, 0, 0)},
                  {{0, 24, 1220, 728}}},
        // A strut covering a whole monitor is taken as a mistake.
        StrutCase{"covering_everything", {1280, 800}, {{0, 0, 1280, 800}}, {Strut::wholeEdges(0, 0, 0, 900)},
                  {{0, 0, 1280, 800}}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk
