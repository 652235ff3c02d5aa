/*
 * Builds the widgets and layouts shared by web account panes: a clipboard pop-up whose items carry
 * the caller's tags as item data, a help label linking to a redirect page and opening it in the
 * browser, a two-widget row and the pane's vertical layout.
 */
#include "destinations/web/WebAccountPaneParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Localization.h"
#include "sharing/RedirectManager.h"
#include "widgets/DesktopLinks.h"

namespace vesk::WebAccountPaneParts {

QComboBox *makeClipboardPopUp(int linkTag, int embedTag, QWidget *parent) {
  auto *popUp = named(new QComboBox(parent), QStringLiteral("Clipboard"));
  // The tag is stored as the item's data, so a choice reads back as a tag, whatever the items'
  // order.
  popUp->addItem(localizedString("Link", "Vesk"), linkTag);
  popUp->addItem(localizedString("Embed Code", "Vesk"), embedTag);
  return popUp;
}

QLabel *makeHelpLink(QWidget *parent) {
  auto *help = named(new QLabel(parent), QStringLiteral("Help"));
  // Both the address and the label are HTML-escaped before they go into the anchor, so a quote or
  // an ampersand cannot break the markup.
  help->setText(
      QStringLiteral("<a href=\"%1\">%2</a>")
          .arg(RedirectManager::URLForRedirectTag(QString::fromLatin1(kRedirectTagButtonHelp))
                   .toString(QUrl::FullyEncoded)
                   .toHtmlEscaped(),
               localizedString("Help", "Vesk").toHtmlEscaped()));
  help->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With `parent` as the context, the connection ends when the parent goes.
  QObject::connect(help, &QLabel::linkActivated, parent,
                   [](const QString &link) { DesktopLinks::openWebPage(QUrl(link)); });
  return help;
}

QHBoxLayout *makeRow(QWidget *wide, QWidget *side) {
  auto *row = new QHBoxLayout;
  row->addWidget(wide, 1);
  row->addWidget(side);
  return row;
}

void layOut(QWidget *pane, QFormLayout *form, QWidget *help) {
  auto *layout = new QVBoxLayout(pane);
  layout->addLayout(form);
  layout->addWidget(help, 0, Qt::AlignRight);
  layout->addStretch();
}

}  // namespace vesk::WebAccountPaneParts
