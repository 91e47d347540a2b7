/*
 * Builds menu-bar items as Qt actions: a Shift-JIS caption gives text or a separator, and added
 * items go into a submenu made on first use.
 */
#include "ui/menu.hpp"

#include <QMenu>

#include "ui/text.hpp"

namespace zunkaro::ui {

MenuItem::MenuItem(QWidget* owner, std::string_view sjisCaption) : QAction(owner), owner_(owner) {
  if (sjisCaption == "-") {
    // A line, no text: some styles would print a separator's text.
    setSeparator(true);
  } else {
    setText(FromShiftJis(sjisCaption));
  }
}

MenuItem::~MenuItem() = default;

QMenu* MenuItem::MakeSubmenu() {
  // Made once; each later Add reuses it, and the owner form is its Qt parent.
  if (submenu_ == nullptr) {
    submenu_ = new QMenu(text(), owner_);
    setMenu(submenu_);
  }
  return submenu_;
}

void MenuItem::Add(MenuItem* item) { MakeSubmenu()->addAction(item); }

MainMenu::MainMenu(QWidget* owner) : QMenuBar(owner) {}

MainMenu::~MainMenu() = default;

void MainMenu::Add(MenuItem* item) { addAction(item); }

}  // namespace zunkaro::ui
