// A date box whose part clicked is selected whole, so that what is typed
// next takes its place: one click on the year, then "1997", gives 1997.
#pragma once

#include <QDateEdit>

namespace zunkaro::ui {

class DateBox final : public QDateEdit {
 public:
  explicit DateBox(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zunkaro::ui
