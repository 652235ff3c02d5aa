#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vesk {

class ProfileViewControllerBase;

// Rows the setup panes of destinations that keep their uploads in a Hostora account (Facebook,
// Twitter) lay out the same way. GUI thread.
namespace PaneRows {

// "Button name:" with its field, which refuses a name longer than the panes allow and hands each
// edit to `pane`, and the button's image `imageName` as its preview; added to `layout` of `view`.
QLineEdit *addButtonNameRow(QVBoxLayout &layout, QWidget *view, ProfileViewControllerBase &pane,
                            const QString &imageName);

struct HostoraAccountRow {
  QLabel *account;      // the signed-in account, "Hostora Account"
  QPushButton *signIn;  // "Sign In to Hostora"
};
// The Hostora account and its sign-in button, added to `layout` of `view`.
HostoraAccountRow addHostoraAccountRow(QVBoxLayout &layout, QWidget *view);

}  // namespace PaneRows
}  // namespace vesk
