// What the widget kit tells assistive tools: the roles of top-level windows, the values labels
// show, links that can be followed, scroll areas read while they change, and the check every
// window test can run over its labels.
#include "support/LabelValues.h"
#include "support/TableRows.h"
#include "widgets/BorderlessWindow.h"
#include "widgets/HVNScrollView.h"
#include "widgets/HyperlinkTextField.h"
#include "widgets/OvlVideoTimeField.h"
#include "widgets/WidgetAccessibility.h"
#include "widgets/WindowTitles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {
namespace {

// Installed before the first widget is made: Qt keeps the interface it made first for an object
// (a label's text or name change asks for one).
class KitAccessibility : public ::testing::Test {
 protected:
  void SetUp() override { WidgetAccessibility::install(); }
};

QAccessibleInterface *accessible(QObject &object) { return QAccessible::queryAccessibleInterface(&object); }

// A window of the program's own class over a plain widget, as BorderlessWindow and the forms are.
class PlainWindow : public QWidget {
 public:
  explicit PlainWindow(Qt::WindowFlags flags = Qt::Window) : QWidget(nullptr, flags) {}
};

struct RoleCase {
  const char *what;
  std::function<std::unique_ptr<QWidget>()> make;
  QAccessible::Role role;
};

TEST_F(KitAccessibility, WindowsAreWindowsDialogsAlertsNotificationsAndTooltipsNotFillers) {
  const RoleCase cases[] = {
      {"frameless window", [] { return std::make_unique<BorderlessWindow>(); }, QAccessible::Window},
      {"plain top-level form", [] { return std::make_unique<PlainWindow>(); }, QAccessible::Window},
      {"dialog type", [] { return std::make_unique<PlainWindow>(Qt::Dialog); }, QAccessible::Dialog},
      {"tooltip type", [] { return std::make_unique<PlainWindow>(Qt::ToolTip); }, QAccessible::ToolTip},
      {"toast",
       [] {
         auto toast = std::make_unique<BorderlessWindow>();
         WidgetAccessibility::setWindowRole(*toast, WidgetAccessibility::WindowRole::Notification);
         return toast;
       },
       QAccessible::Notification},
      {"alert",
       [] {
         auto alert = std::make_unique<PlainWindow>();
         WidgetAccessibility::setWindowRole(*alert, WidgetAccessibility::WindowRole::Alert);
         return alert;
       },
       QAccessible::AlertMessage},
      // Qt's own keep theirs.
      {"QDialog", [] { return std::make_unique<QDialog>(); }, QAccessible::Dialog},
      {"QMessageBox", [] { return std::make_unique<QMessageBox>(); }, QAccessible::AlertMessage},
  };
  test::forEachRow(cases, [&](const RoleCase &c) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<QWidget> window = c.make();
    QAccessibleInterface *face = accessible(*window);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), c.role);
  });
  // A window is named by its readable title.
  BorderlessWindow editor({}, QStringLiteral("ImageEditor"));
  EXPECT_EQ(accessible(editor)->text(QAccessible::Name), "Image Editor");
  // A child that is no window keeps Qt's plain interface; one made alone and placed in a window
  // later is no window either.
  PlainWindow form;
  auto *pane = new QWidget(&form);
  EXPECT_EQ(accessible(*pane)->role(), QAccessible::Client);
  auto *canvas = new PlainWindow;
  EXPECT_EQ(accessible(*canvas)->role(), QAccessible::Window);
  canvas->setParent(&form);
  EXPECT_EQ(accessible(*canvas)->role(), QAccessible::Client);
}

struct LabelCase {
  const char *what;
  QString name;         // the accessible name the program gave, if any
  QString description;  // likewise
  QString shown;        // the label's text
  QString wantName;
  QString wantDescription;
};

TEST_F(KitAccessibility, ALabelExposesTheValueItShowsWhateverItIsNamed) {
  const LabelCase cases[] = {
      {"named for its role", "Test Result", {}, "Settings look good.", "Test Result", "Settings look good."},
      {"unnamed", {}, {}, "Settings look good.", "Settings look good.", {}},
      {"named as it reads", "Size", {}, "Size", "Size", {}},
      {"rich text", "Account", {}, "<b>Facebook account:</b> Ann", "Account", "Facebook account: Ann"},
      {"own description kept", "Hosting account", "Signed in as ann@example.com", "ann@example.com",
       "Hosting account", "Signed in as ann@example.com"},
      {"empty", "Recording Time", {}, {}, "Recording Time", {}},
  };
  for (const LabelCase &c : cases) {
    SCOPED_TRACE(c.what);
    PlainWindow window;
    auto *label = new QLabel(c.shown, &window);
    label->setAccessibleName(c.name);
    label->setAccessibleDescription(c.description);
    QAccessibleInterface *face = accessible(*label);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Name), c.wantName);
    EXPECT_EQ(face->text(QAccessible::Description), c.wantDescription);
  }
}

TEST_F(KitAccessibility, AValueShownLaterIsExposedAndTheBuddyIsLabelled) {
  PlainWindow window;
  auto *time = new OvlVideoTimeField(&window);
  time->setAccessibleName(QStringLiteral("Recording Time"));
  time->setFrameLimit(300, 10);
  time->setFrameCount(125);
  EXPECT_EQ(accessible(*time)->text(QAccessible::Description), time->text());
  EXPECT_FALSE(time->text().isEmpty());

  auto *label = new QLabel(QStringLiteral("&Button Name:"), &window);
  auto *field = new QLineEdit(&window);
  label->setBuddy(field);
  QAccessibleInterface *face = accessible(*label);
  EXPECT_EQ(face->text(QAccessible::Name), "Button Name:");
  const auto labelled = face->relations(QAccessible::Labelled);
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled.front().first->object(), field);
}

TEST_F(KitAccessibility, ALinkIsFocusableAndFollowedByReturnSpaceAndThePressAction) {
  PlainWindow window;
  auto *link = new HyperlinkTextField(QStringLiteral("Open the file"), &window);
  int followed = 0;
  QObject::connect(link, &HyperlinkTextField::clicked, link, [&followed] { ++followed; });
  EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);

  QAccessibleInterface *face = accessible(*link);
  EXPECT_EQ(face->role(), QAccessible::Link);
  EXPECT_EQ(face->text(QAccessible::Name), "Open the file");
  QAccessibleActionInterface *actions = face->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(followed, 1);

  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(link, &press);
  }
  EXPECT_EQ(followed, 4);
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(link, &held);
  EXPECT_EQ(followed, 4);  // a held key follows once
}

// An assistive tool counts a scroll area's children, then reads them one call at a time; the
// scroll bars hide in between when the area's window hides (the editor closing under a screen
// reader). Each child counted is then there or none, never one read past the area's list.
TEST_F(KitAccessibility, AScrollAreaReadWhileItsScrollBarsHideAnswersForEachChildCounted) {
  const std::pair<const char *, std::function<QScrollArea *(QWidget *)>> areas[] = {
      {"the editor's scroll view", [](QWidget *window) { return new HVNScrollView(window); }},
      {"a plain scroll area", [](QWidget *window) { return new QScrollArea(window); }},
  };
  test::forEachRow(areas, [&](const auto &row) {
    const auto &[what, make] = row;
    SCOPED_TRACE(what);
    PlainWindow window;
    window.resize(200, 150);
    QScrollArea *area = make(&window);
    area->setGeometry(0, 0, 200, 150);
    auto *content = new QWidget;
    content->setFixedSize(800, 600);
    area->setWidget(content);
    window.show();
    QAccessibleInterface *face = accessible(*area);
    ASSERT_EQ(face->childCount(), 3);  // the viewport and the two scroll bars' containers
    std::vector<QObject *> counted;
    for (int i = 0; i < 3; ++i) counted.push_back(face->child(i)->object());
    EXPECT_EQ(counted, (std::vector<QObject *>{area->viewport(), area->horizontalScrollBar()->parentWidget(),
                                               area->verticalScrollBar()->parentWidget()}));
    EXPECT_EQ(face->indexOfChild(face->child(2)), 2);

    window.hide();
    ASSERT_EQ(face->childCount(), 1);
    ASSERT_NE(face->child(0), nullptr);
    EXPECT_EQ(face->child(0)->object(), area->viewport());
    for (int i = 1; i < 3; ++i) EXPECT_EQ(face->child(i), nullptr) << "child " << i;
    EXPECT_EQ(face->child(-1), nullptr);
  });
}

// The check the window tests run: it finds a label whose value a screen reader cannot read (a
// custom label class whose interface hides its text), and passes the kit's own.
class HidingLabel : public QLabel {
 public:
  using QLabel::QLabel;
};

class HidingLabelAccessible : public QAccessibleWidget {
 public:
  explicit HidingLabelAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? widget()->accessibleName() : QString();
  }
};

TEST_F(KitAccessibility, TheLabelCheckFindsAShownValueNoToolCanRead) {
  QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
    // It has no meta-object of its own: asked as a QLabel.
    return className == QLatin1String("QLabel") && dynamic_cast<HidingLabel *>(object) != nullptr
               ? new HidingLabelAccessible(static_cast<QWidget *>(object))
               : nullptr;
  });
  PlainWindow window;
  auto *column = new QVBoxLayout(&window);
  auto *shown = new QLabel(QStringLiteral("Settings look good."));
  shown->setAccessibleName(QStringLiteral("Test Result"));
  column->addWidget(shown);
  window.show();
  EXPECT_EQ(test::labelsHidingTheirText(), QStringList());

  auto *hiding = new HidingLabel(QStringLiteral("Facebook account: Ann"));
  hiding->setAccessibleName(QStringLiteral("Facebook Account"));
  // Its text, set while it was still being made, had Qt make the interface of a plain label.
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible(*hiding)));
  column->addWidget(hiding);
  hiding->show();
  const QStringList found = test::labelsHidingTheirText();
  ASSERT_EQ(found.size(), 1);
  EXPECT_TRUE(found.front().contains("Facebook account: Ann")) << found.front().toStdString();
}

}  // namespace
}  // namespace vesk
