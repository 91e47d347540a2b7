// Where the main window goes: at its designed place and size when that is
// whole on the screen's free area, moved in when it is not, as at a large
// scale factor on a small screen. CTest runs the window's case once more at
// scale factor 2 on a 1280x800 screen, where the designed place does not fit.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTableView>
#include <QWindow>

#include <algorithm>

#include <string>

#include "app/result_tables.hpp"
#include "app/window_settings.hpp"
#include "form_fixture.hpp"
#include "support/case_name.hpp"
#include "ui/form.hpp"

namespace zunkaro::testing {
namespace {

struct PlaceCase {
  std::string Name;
  QRect Available;
  QRect Placed;
};

// The main window's designed place and outer size.
const QRect kDesigned(220, 112, 477, 337);

class PlaceWithinTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWithinTest, KeepsTheWindowWholeOnTheFreeArea) {
  EXPECT_EQ(ui::PlaceWithin(kDesigned, GetParam().Available), GetParam().Placed);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceWithinTest,
    ::testing::Values(
        PlaceCase{"FitsAsDesigned", QRect(0, 0, 1280, 800), kDesigned},
        PlaceCase{"FitsExactly", QRect(220, 112, 477, 337), kDesigned},
        // 1280x800 at scale factor 2, with a 24-pixel panel on top.
        PlaceCase{"TooFarRightAndDown", QRect(0, 12, 640, 388), QRect(163, 63, 477, 337)},
        PlaceCase{"TooFarRightOnly", QRect(0, 0, 600, 800), QRect(123, 112, 477, 337)},
        PlaceCase{"PanelOnTheLeft", QRect(300, 0, 980, 800), QRect(300, 112, 477, 337)},
        PlaceCase{"SecondScreenLeftOfThePrimary", QRect(-1024, 0, 1024, 768), QRect(-477, 112, 477, 337)},
        PlaceCase{"SmallerThanTheWindow", QRect(0, 0, 400, 300), QRect(0, 0, 400, 300)},
        PlaceCase{"NarrowerOnly", QRect(10, 0, 320, 1000), QRect(10, 112, 320, 337)},
        PlaceCase{"NoScreen", QRect(), kDesigned}),
    CaseName{});

using WindowPlacementTest = FormTest;

// The first window, without settings: at its designed place, wide enough
// for every column of the ranking, which it shows first, as tall as two
// thirds of the free area, and never wider than nine tenths of it.
TEST_F(WindowPlacementTest, ShownWholeOnTheScreen) {
  form->Show();
  const QRect available = form->screen()->availableGeometry();
  const QRect frame = form->frameGeometry();
  EXPECT_TRUE(available.contains(frame)) << "the window at (" << frame.x() << ", " << frame.y() << ") "
                                         << frame.width() << "x" << frame.height()
                                         << " is not whole on the free area " << available.width()
                                         << "x" << available.height();
  const QMargins margins = form->windowHandle()->frameMargins();
  const int ranking = form->Ranking1->WidthFor(WidestUsersTable()) + margins.left() + margins.right();
  const int most = available.width() * 9 / 10;
  EXPECT_GE(frame.width(), std::min(ranking, most));
  EXPECT_LE(frame.width(), std::max(most, kDesigned.width()));
  EXPECT_EQ(frame.height(), std::min(std::max(kDesigned.height(), available.height() * 2 / 3), available.height()));
  EXPECT_LE(frame.height(), std::max(kDesigned.height(), available.height() * 9 / 10));
  if (available.contains(QRect(kDesigned.topLeft(), frame.size()))) {
    EXPECT_EQ(frame.topLeft(), kDesigned.topLeft());
  }
  EXPECT_EQ(form->Bounds().topLeft(), kDesigned.topLeft());
  EXPECT_EQ(form->Tabs1->currentWidget(), form->Ranking1);
  form->close();
}

// A ranking as wide as a log's may be is whole in the first window: its
// columns need no horizontal scrolling.
TEST_F(WindowPlacementTest, TheRankingOfALogIsWholeInTheFirstWindow) {
  form->Show();
  Open(ZUNKARO_SAMPLES "/sample.log");
  const QTableView* table = form->Ranking1->View1;
  ASSERT_GT(table->model()->rowCount(), 0);
  if (form->frameGeometry().width() < form->screen()->availableGeometry().width() * 9 / 10) {
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
  }
  form->close();
}

// Saved settings put the window where it was, whatever the ranking's width.
TEST_F(WindowPlacementTest, SavedSettingsRestoreThePlace) {
  TempFile file("", "zunkaro.ini");
  const QRect place(40, 30, 500, 320);
  WindowSettings saved;
  saved.Geometry = place;
  SaveSettings(ui::FromPath(file.path()), saved);
  form->UseSettings(ui::FromPath(file.path()));
  form->Show();
  const QRect available = form->screen()->availableGeometry();
  if (available.contains(place)) {
    EXPECT_EQ(form->frameGeometry(), place);
  }
  EXPECT_EQ(form->Bounds(), place);
  form->close();
}

}  // namespace
}  // namespace zunkaro::testing
