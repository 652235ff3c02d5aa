/*
 * Builds the Button Name row shared by setup panes and wires it both ways to the pane. User edits
 * go to buttonNameEdited, each name the pane shows is loaded into the field, and the field starts
 * with the pane's current name.
 */
#include "destinations/PaneRows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include "core/Localization.h"
#include "sharing/ProfileViewControllerBase.h"
#include "widgets/FieldEdits.h"
#include "widgets/NamedImage.h"

namespace vesk::PaneRows {

QLineEdit *addButtonNameRow(QFormLayout &form, QWidget *view, ProfileViewControllerBase &pane) {
  auto *field = new QLineEdit(view);
  field->setObjectName(QStringLiteral("ib_buttonName"));
  field->setAccessibleName(veskText("Button Name"));
  // Also cuts what the program or an assistive tool puts in, which a validator never sees.
  field->setMaxLength(ProfileViewControllerBase::kButtonNameMaxLength);
  auto *preview = new QToolButton(view);
  preview->setObjectName(QStringLiteral("ib_previewButton"));
  preview->setAccessibleName(veskText("Button Preview"));
  preview->setToolTip(preview->accessibleName());
  const QImage image = NamedImage::load(pane.profileClass().defaultButtonIconPath);
  preview->setIcon(QPixmap::fromImage(image));
  // Without a loadable image the icon falls back to 30 by 18. Otherwise the device-independent
  // size keeps a high-resolution image at its logical size.
  preview->setIconSize(image.isNull() ? QSize(30, 18) : image.deviceIndependentSize().toSize());
  preview->setAutoRaise(true);
  preview->setFocusPolicy(Qt::NoFocus);
  auto *row = new QHBoxLayout;
  row->addWidget(field, 1);
  row->addWidget(preview);
  auto *label = new QLabel(veskText("Button Name:"), view);
  label->setBuddy(field);
  form.addRow(label, row);

  FieldEdits::onUserEdit(*field, field, [&pane](const QString &name) { pane.buttonNameEdited(name); });
  // The callback the pane keeps may outlive the field, so it holds a guarded pointer and does
  // nothing once the field is deleted.
  QPointer<QLineEdit> shown = field;
  pane.showButtonNameIn([shown](const QString &name) {
    if (shown) FieldEdits::load(*shown, name);
  });
  FieldEdits::load(*field, pane.buttonName());
  return field;
}

}  // namespace vesk::PaneRows
