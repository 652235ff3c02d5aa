#pragma once

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vesk::PaneRows {

// The row of the setup panes of destinations that keep their uploads in a Hostora account
// (Facebook, Twitter), beside their common rows (destinations/PaneRows.h). GUI thread.
struct HostoraAccountRow {
  QLabel *account;      // the signed-in account, "Hostora Account"
  QPushButton *signIn;  // "Sign In to Hostora"
};
// The Hostora account and its sign-in button, added to `layout` of `view`.
HostoraAccountRow addHostoraAccountRow(QVBoxLayout &layout, QWidget *view);

}  // namespace vesk::PaneRows
