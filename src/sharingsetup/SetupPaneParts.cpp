#include "sharingsetup/SetupPaneParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include "core/Localization.h"
#include "sharing/ProfileViewControllerBase.h"
#include "sharing/RedirectManager.h"
#include "widgets/FieldEdits.h"
#include "widgets/LinkButton.h"
#include "widgets/NamedImage.h"

namespace vesk::SetupPaneParts {

QLineEdit *addButtonNameField(QFormLayout &form, ProfileViewControllerBase &pane) {
  auto *field = new QLineEdit;
  field->setObjectName(QStringLiteral("ib_buttonName"));
  field->setAccessibleName(localizedString("Button Name", "Vesk"));
  field->setValidator(ProfileViewControllerBase::makeButtonNameFormatter(field));
  auto *label = new QLabel(localizedString("Button Name:", "Vesk"));
  label->setBuddy(field);
  form.addRow(label, field);
  FieldEdits::onUserEdit(*field, field, [&pane](const QString &name) {
    if (!pane.setButtonName(name)) return;
    ButtonModel button = pane.buttonBeingEdited();
    button.setName(name);
    pane.setButtonBeingEdited(button);
  });
  return field;
}

QToolButton *makePreviewButton(const QString &imageName, QWidget *parent) {
  auto *preview = new QToolButton(parent);
  preview->setObjectName(QStringLiteral("ib_previewButton"));
  preview->setAccessibleName(localizedString("Button Preview", "Vesk"));
  preview->setIcon(QPixmap::fromImage(NamedImage::load(imageName, preview->devicePixelRatioF())));
  preview->setIconSize(QSize(30, 18));
  preview->setAutoRaise(true);
  preview->setFocusPolicy(Qt::NoFocus);
  return preview;
}

QWidget *makeHelpLink(QWidget *parent) {
  auto *link = new LinkButton(localizedString("Help", "Vesk"), parent);
  link->setAccessibleName(link->text());
  QObject::connect(link, &LinkButton::clicked, link, [] {
    RedirectManager::launchRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp));
  });
  return link;
}

}  // namespace vesk::SetupPaneParts
