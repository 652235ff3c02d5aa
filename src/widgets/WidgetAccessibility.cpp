#include "widgets/WidgetAccessibility.h"

#include "widgets/HyperlinkTextField.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

namespace vesk::WidgetAccessibility {
namespace {

constexpr char kWindowRoleProperty[] = "veskWindowRole";

QAccessible::Role accessibleRole(WindowRole role) {
  switch (role) {
    case WindowRole::Window: return QAccessible::Window;
    case WindowRole::Dialog: return QAccessible::Dialog;
    case WindowRole::Alert: return QAccessible::AlertMessage;
    case WindowRole::Notification: return QAccessible::Notification;
    case WindowRole::ToolTip: return QAccessible::ToolTip;
  }
  return QAccessible::Window;
}

// A top-level window: its role from the property, else from its type. Its name is its title
// (QAccessibleWidget's own rule for windows) unless it carries an accessible name. A widget made
// without a parent and placed in a window later (an editor's canvas) is a plain widget again.
class WindowAccessible : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

  QAccessible::Role role() const override {
    if (!widget()->isWindow()) return QAccessible::Client;
    const QVariant chosen = widget()->property(kWindowRoleProperty);
    if (chosen.isValid()) return accessibleRole(static_cast<WindowRole>(chosen.toInt()));
    switch (widget()->windowType()) {
      case Qt::Dialog:
      case Qt::Sheet:
        return QAccessible::Dialog;
      case Qt::ToolTip:
        return QAccessible::ToolTip;
      default:
        return QAccessible::Window;
    }
  }
};

// A label: named as the program named it, else by what it shows; what it shows is its description
// when the name is something else.
class LabelAccessible : public QAccessibleWidget {
 public:
  explicit LabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QAccessible::Role role() const override {
    const QLabel *shown = label();
    if (shown->isWindow() && shown->windowType() == Qt::ToolTip) return QAccessible::ToolTip;
    if (shown->text().isEmpty() && !shown->pixmap().isNull()) return QAccessible::Graphic;
    return QAccessible::StaticText;
  }

  QString text(QAccessible::Text t) const override {
    const QLabel *shown = label();
    switch (t) {
      case QAccessible::Name: {
        const QString name = shown->accessibleName();
        return name.isEmpty() ? shownText(*shown) : name;
      }
      case QAccessible::Description: {
        const QString description = shown->accessibleDescription();
        if (!description.isEmpty()) return description;
        const QString value = shownText(*shown);
        return value == text(QAccessible::Name) ? QString() : value;
      }
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Labelled) && label()->buddy() != nullptr) {
      if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
        found.append({buddy, QAccessible::Labelled});
    }
    return found;
  }

 private:
  QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

// A link field: a label that is followed with the standard press action.
class LinkAccessible : public LabelAccessible {
 public:
  explicit LinkAccessible(HyperlinkTextField *link) : LabelAccessible(link) {}

  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override {
    QAccessible::State state = LabelAccessible::state();
    state.linked = true;
    return state;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + LabelAccessible::actionNames(); }
  void doAction(const QString &name) override {
    if (name == pressAction())
      static_cast<HyperlinkTextField *>(widget())->activate();
    else
      LabelAccessible::doAction(name);
  }
};

// A scroll area, as Qt's own interface exposes it (the viewport, then the containers of the scroll
// bars that show, then a corner widget that shows), except that it answers for a child it no longer
// has with none. An assistive tool reads the number of children and then each child in calls of
// its own, and the scroll bars hide in between when the area's window hides or the content shrinks:
// Qt's interface reads such a child past the end of its list and ends the program.
class ScrollAreaAccessible : public QAccessibleWidget {
 public:
  explicit ScrollAreaAccessible(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

  bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport() != nullptr; }
  int childCount() const override { return int(shownChildren().size()); }
  QAccessibleInterface *child(int index) const override {
    const QWidgetList children = shownChildren();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    if (child == nullptr || !child->object() || !child->object()->isWidgetType()) return -1;
    return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    if (!area()->isVisible()) return nullptr;
    for (QWidget *shown : shownChildren()) {
      if (QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()).contains(x, y))
        return QAccessible::queryAccessibleInterface(shown);
    }
    return nullptr;
  }

 private:
  QAbstractScrollArea *area() const { return static_cast<QAbstractScrollArea *>(widget()); }
  QWidgetList shownChildren() const {
    QWidgetList children;
    if (QWidget *viewport = area()->viewport()) children.append(viewport);
    for (const QScrollBar *bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
      if (bar != nullptr && bar->isVisible()) children.append(bar->parentWidget());
    }
    if (QWidget *corner = area()->cornerWidget(); corner != nullptr && corner->isVisible())
      children.append(corner);
    return children;
  }
};

// Classes whose own Qt interface says nothing more than a plain widget's.
bool plainWidgetClass(const char *className) {
  return qstrcmp(className, "QWidget") == 0 || qstrcmp(className, "QFrame") == 0;
}

// A window of the program's own classes over a plain widget (Qt's own dialogs, menus, message
// boxes and pop-ups keep their interfaces), or one given a role.
bool windowOfOurOwn(QWidget &widget) {
  if (!widget.isWindow()) return false;
  if (widget.property(kWindowRoleProperty).isValid()) return true;
  for (const QMetaObject *meta = widget.metaObject(); meta != nullptr; meta = meta->superClass()) {
    const char *name = meta->className();
    if (plainWidgetClass(name)) return true;
    if (name[0] == 'Q') return false;
  }
  return false;
}

QAccessibleInterface *kitInterface(const QString &className, QObject *object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto *widget = static_cast<QWidget *>(object);
  // Asked once for each class from the most derived up: a window is decided at the first.
  if (className == QLatin1String(object->metaObject()->className()) && windowOfOurOwn(*widget) &&
      !qobject_cast<QLabel *>(widget)) {
    return new WindowAccessible(widget);
  }
  if (className == QLatin1String("vesk::HyperlinkTextField"))
    return new LinkAccessible(static_cast<HyperlinkTextField *>(widget));
  if (className == QLatin1String("QLabel")) {
    if (auto *label = qobject_cast<QLabel *>(widget)) return new LabelAccessible(label);
  }
  // Reached only by areas of no more specific class Qt has an interface for (lists, text edits).
  if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea")) {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) return new ScrollAreaAccessible(area);
  }
  return nullptr;
}

}  // namespace

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(kitInterface);
    return true;
  }();
  Q_UNUSED(installed);
}

void setWindowRole(QWidget &window, WindowRole role) {
  window.setProperty(kWindowRoleProperty, static_cast<int>(role));
}

QString shownText(const QLabel &label) {
  QString text = label.text();
  if (label.textFormat() == Qt::RichText ||
      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
  }
  // A single ampersand marks a mnemonic where the label has a buddy; "&&" is one shown "&".
  if (label.buddy() != nullptr) {
    QString stripped;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size()) ++i;
      stripped += text[i];
    }
    text = stripped;
  }
  return text.trimmed();
}

}  // namespace vesk::WidgetAccessibility
