/*
 * Checks that ShareAlert shows a warning message box, with the given text and details and a single
 * Ok button.
 */
#include "sharing/ShareAlert.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/ModalDialogs.h"

namespace vesk {
namespace {

TEST(ShareAlertTest, ShowsAWarningWithOneOkButton) {
  QString text;
  QString informative;
  int buttons = 0;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The answer is queued before show, because show blocks in the modal box until this callback
  // clicks Ok. A failed ASSERT inside the lambda only returns from the lambda, leaving the box
  // open.
  test::answerNextModal(
      [&](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        ASSERT_NE(box, nullptr);
        text = box->text();
        informative = box->informativeText();
        buttons = static_cast<int>(box->buttons().size());
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
      },
      "ShareHandlerAlert");
  ShareAlert::show("Title text", "Details");
  EXPECT_EQ(text, "Title text");
  EXPECT_EQ(informative, "Details");
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace vesk
