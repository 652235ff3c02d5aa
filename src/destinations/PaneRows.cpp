#include "destinations/PaneRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "sharing/ProfileViewControllerBase.h"
#include "widgets/FieldEdits.h"
#include "widgets/NamedImage.h"

namespace vesk::PaneRows {

QLineEdit *addButtonNameRow(QVBoxLayout &layout, QWidget *view, ProfileViewControllerBase &pane,
                            const QString &imageName) {
  auto *nameRow = new QHBoxLayout;
  auto *nameLabel = new QLabel(localizableText("Button Name:"), view);
  auto *field = new QLineEdit(view);
  field->setAccessibleName(localizableText("Button Name"));
  field->setValidator(ProfileViewControllerBase::makeButtonNameFormatter(field));
  nameLabel->setBuddy(field);
  auto *preview = new QLabel(view);
  preview->setPixmap(QPixmap::fromImage(NamedImage::load(imageName, view->devicePixelRatioF())));
  preview->setAccessibleName(localizableText("Button Preview"));
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(field, 1);
  nameRow->addWidget(preview);
  layout.addLayout(nameRow);
  FieldEdits::onUserEdit(*field, field, [&pane](const QString &text) { pane.setButtonName(text); });
  return field;
}

}  // namespace vesk::PaneRows
