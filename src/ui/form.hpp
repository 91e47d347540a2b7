// A form: one top-level window with a main menu and one view filling its
// client area, built by its form description in code and owned by the
// application object.
#pragma once

#include <QMainWindow>
#include <QRect>

#include <filesystem>
#include <functional>
#include <vector>

class QMimeData;

namespace zunkaro::ui {

class Application;
class MainMenu;

class Form : public QMainWindow {
 public:
  explicit Form(Application& owner);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  [[nodiscard]] Application& Owner() const noexcept { return owner_; }

  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  [[nodiscard]] QString Caption() const { return windowTitle(); }

  // Position and outer size, frame included, in pixels at 96 dots per inch:
  // the place the form was designed for. The window goes there when it fits
  // on the screen's free area, and is moved in (made smaller only if it must)
  // when it does not, as with a large scale factor on a small screen.
  void SetBounds(int left, int top, int width, int height);
  [[nodiscard]] const QRect& Bounds() const noexcept { return bounds_; }
  // Widens the bounds so that `width` fits inside the frame, once the frame
  // is known (when the window is shown; none is counted before), to nine
  // tenths of the screen's free area at most; never narrows them. SetBounds
  // afterwards sets a width again.
  void WidenToInner(int width);
  // Makes the bounds as tall as two thirds of the screen's free area, where
  // that is taller than they are. SetBounds afterwards sets a height again.
  void HeightenToScreen();

  void SetMainMenu(MainMenu* menu);
  // The view that fills the client area below the menu and follows the
  // window's size.
  void SetClient(QWidget* view);

  void Show();

  // What is done with the files and folders dropped on the form. Without a
  // handler the form takes no drops.
  using DropHandler = std::function<void(std::vector<std::filesystem::path>)>;
  void SetOnDrop(DropHandler handler);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Takes `bounds` as the designed place, and goes where it fits.
  void Place(const QRect& bounds);
  void FitOuterSize();

  Application& owner_;
  QRect bounds_;
  QRect placed_;  // bounds_ as it fits on the screen
  int innerWidth_ = 0;  // the least width inside the frame; 0: none
  bool fitted_ = false;
  DropHandler onDrop_;
};

// The local files and folders that dragged data names, in its order: text,
// and URLs that are not local files, are none.
[[nodiscard]] std::vector<std::filesystem::path> DroppedFiles(const QMimeData* data);

// Where a window designed at `designed` (outer geometry) goes within the free
// area `available` of its screen: where it was designed when it fits; else
// moved the least that brings it whole into the area, and made no larger than
// the area. An empty area (no screen) changes nothing.
[[nodiscard]] QRect PlaceWithin(const QRect& designed, const QRect& available);

}  // namespace zunkaro::ui
