#include "ui/date_box.hpp"

#include <QLineEdit>
#include <QMouseEvent>

namespace zunkaro::ui {

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) { lineEdit()->installEventFilter(this); }

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
  // A click puts the caret within one part of the date; unless the user
  // dragged over some text, that part is selected, as typing replaces it.
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText() &&
      currentSection() != NoSection) {
    setSelectedSection(currentSection());
  }
  return QDateEdit::eventFilter(watched, event);
}

}  // namespace zunkaro::ui
