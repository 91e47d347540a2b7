#include "ui/form.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QScreen>
#include <QTimer>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

#include "ui/application.hpp"
#include "ui/menu.hpp"
#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

// The free area (without panels and docks) of the screen that holds `point`,
// or of the primary screen when none does.
QRect AvailableAreaAt(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  return screen == nullptr ? QRect() : screen->availableGeometry();
}

// `width`, or less: a window widened for what it shows takes at most nine
// tenths of the free area's width.
int WidenedWidth(int width, const QRect& available) {
  return available.isEmpty() ? width : std::min(width, available.width() * 9 / 10);
}

}  // namespace

QRect PlaceWithin(const QRect& designed, const QRect& available) {
  if (available.isEmpty()) {
    return designed;
  }
  const QSize size = designed.size().boundedTo(available.size());
  // The size is at most the area's, so each range below is not empty.
  const int left = std::clamp(designed.x(), available.x(), available.x() + available.width() - size.width());
  const int top = std::clamp(designed.y(), available.y(), available.y() + available.height() - size.height());
  return {QPoint(left, top), size};
}

Form::Form(Application& owner) : owner_(owner) {}

Form::~Form() = default;

void Form::SetBounds(int left, int top, int width, int height) {
  innerWidth_ = 0;
  Place(QRect(left, top, width, height));
}

void Form::WidenToInner(int width) {
  const int widened = WidenedWidth(width, AvailableAreaAt(bounds_.topLeft()));
  Place(QRect(bounds_.x(), bounds_.y(), std::max(bounds_.width(), widened), bounds_.height()));
  innerWidth_ = width;
}

void Form::HeightenToScreen() {
  const int height = AvailableAreaAt(bounds_.topLeft()).height() * 2 / 3;
  Place(QRect(bounds_.x(), bounds_.y(), bounds_.width(), std::max(bounds_.height(), height)));
}

void Form::Place(const QRect& bounds) {
  bounds_ = bounds;
  placed_ = PlaceWithin(bounds_, AvailableAreaAt(bounds_.topLeft()));
  fitted_ = false;
  move(placed_.topLeft());  // the frame's top-left corner
  // Until the frame is known the client takes the whole size; FitOuterSize
  // takes the frame off once the window is shown.
  resize(placed_.size());
}

void Form::SetMainMenu(MainMenu* menu) { setMenuBar(menu); }

void Form::SetClient(QWidget* view) { setCentralWidget(view); }

void Form::Show() { show(); }

void Form::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!fitted_) {
    FitOuterSize();
  }
}

std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data) {
  std::vector<std::filesystem::path> files;
  if (data == nullptr || !data->hasUrls()) {
    return files;
  }
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
      files.push_back(ToPath(url.toLocalFile()));
    }
  }
  return files;
}

void Form::SetOnDrop(DropHandler handler) {
  onDrop_ = std::move(handler);
  setAcceptDrops(static_cast<bool>(onDrop_));
}

void Form::dragEnterEvent(QDragEnterEvent* event) {
  if (onDrop_ && !DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void Form::dragMoveEvent(QDragMoveEvent* event) {
  if (onDrop_ && !DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  }
}

void Form::dropEvent(QDropEvent* event) {
  std::vector<std::filesystem::path> files = DroppedFiles(event->mimeData());
  if (!onDrop_ || files.empty()) {
    return;  // text, or nothing that is a file: ignored
  }
  event->acceptProposedAction();
  // Opened once the drop is over, so that the source is not kept waiting on
  // a message box or a long reading.
  // What the handler throws is shown in the error box, as for a command.
  QTimer::singleShot(0, this, [this, files = std::move(files)] {
    owner_.Guard([this, &files] { onDrop_(files); });
  });
}

void Form::FitOuterSize() {
  const QWindow* window = windowHandle();
  if (window == nullptr || placed_.isEmpty()) {
    return;
  }
  const QMargins frame = window->frameMargins();
  const int least = WidenedWidth(innerWidth_ + frame.left() + frame.right(), AvailableAreaAt(bounds_.topLeft()));
  if (innerWidth_ != 0 && least > bounds_.width()) {
    // The frame is known now: the bounds hold it and the width asked for.
    bounds_.setWidth(least);
    placed_ = PlaceWithin(bounds_, AvailableAreaAt(bounds_.topLeft()));
    move(placed_.topLeft());
  }
  resize(placed_.width() - frame.left() - frame.right(),
         placed_.height() - frame.top() - frame.bottom());
  fitted_ = true;
}

}  // namespace zunkaro::ui
