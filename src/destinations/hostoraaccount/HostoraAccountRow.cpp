/*
 * Builds a row of an account label and a sign-in button under `view`, appends it to `layout` and
 * returns both for the pane to fill and connect.
 */
#include "destinations/hostoraaccount/HostoraAccountRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Localization.h"

namespace vesk::PaneRows {

HostoraAccountRow addHostoraAccountRow(QVBoxLayout &layout, QWidget *view) {
  auto *hostoraRow = new QHBoxLayout;
  auto *account = new QLabel(view);
  account->setAccessibleName(localizableText("Hostora Account"));
  auto *signIn = new QPushButton(localizableText("Sign In to Hostora"), view);
  signIn->setAccessibleName(signIn->text());
  signIn->setToolTip(signIn->text());
  // Stretch 1 gives the label the row's spare width; the button keeps its own size.
  hostoraRow->addWidget(account, 1);
  hostoraRow->addWidget(signIn);
  layout.addLayout(hostoraRow);
  return {account, signIn};
}

}  // namespace vesk::PaneRows
