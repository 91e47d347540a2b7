// The person view's small chart of the posts of each month, and the なし it
// shows for a list with nothing in it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QString>

#include <optional>
#include <string>

#include "app/chart_widget.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"

namespace zunkaro::testing {
namespace {

// The "なし" labels shown in the view.
int NonesShown(const PersonView& view) {
  int shown = 0;
  for (const QLabel* label : view.findChildren<QLabel*>(QStringLiteral("none"))) {
    if (label->isVisibleTo(&view)) {
      EXPECT_EQ(label->text(), QString::fromUtf8("なし"));
      ++shown;
    }
  }
  return shown;
}

int Bars(const std::string& svg) {
  int bars = 0;
  for (std::size_t at = svg.find("class=\"bar\""); at != std::string::npos; at = svg.find("class=\"bar\"", at + 1)) {
    ++bars;
  }
  return bars;
}

PersonFacts Poster() {
  PersonFacts person;
  person.User.UserId = "AAA00001";
  person.User.Handle = "taro";
  person.Handles.UserId = "AAA00001";
  person.Handles.Handles.push_back(HandleUse{.Handle = "taro", .Posts = 8, .First = {}, .Last = {}});
  // Three months with posts over thirteen: a bar each, none between.
  person.Months = {{Period::Month(1997, 1), 5}, {Period::Month(1997, 3), 2}, {Period::Month(1998, 1), 1}};
  person.Years = {{Period::Year(1997), person.User}, {Period::Year(1998), person.User}};
  person.Words = {words::UserWordRow{.Word = "modem", .Count = 3, .Score = 2.5}};
  person.Faces = {words::FaceRow{.Text = "^^;", .Count = 2, .Messages = 2, .Posters = 1, .Kind = words::FaceKind::kFace}};
  return person;
}

TEST(PersonViewTest, DrawsThePostsOfEachMonthAndSaysNoneForAnEmptyList) {
  PersonView view(nullptr);
  view.Show(Poster());
  ASSERT_TRUE(view.MonthChart1->isVisibleTo(&view));
  EXPECT_EQ(Bars(view.MonthChart1->Svg()), 3);
  EXPECT_GE(view.MonthChart1->width(), 320);  // the page's size at least
  // No topic started and no longest message: なし in their place.
  EXPECT_EQ(NonesShown(view), 1);
  EXPECT_FALSE(view.Topics1->isVisibleTo(&view));
  EXPECT_TRUE(view.Handles1->isVisibleTo(&view));
  EXPECT_EQ(view.Longest1->text(), QString::fromUtf8("最長の発言: なし"));

  // Posts without a real date only: no chart, and なし for the months and
  // the years as well.
  PersonFacts undated = Poster();
  undated.Months.clear();
  undated.Years.clear();
  view.Show(undated);
  EXPECT_FALSE(view.MonthChart1->isVisibleTo(&view));
  EXPECT_EQ(NonesShown(view), 3);
  EXPECT_FALSE(view.Months1->isVisibleTo(&view));

  // No one opened: the hint, and the tables' headings, not なし.
  view.Show(std::nullopt);
  EXPECT_EQ(NonesShown(view), 0);
  EXPECT_FALSE(view.MonthChart1->isVisibleTo(&view));
  EXPECT_TRUE(view.Topics1->isVisibleTo(&view));
}

}  // namespace
}  // namespace zunkaro::testing
