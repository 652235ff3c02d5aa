/*
 * Drives the Flickr and PhotoBucket profile panes and the authorization window through their
 * widgets, which are found by accessible name. The tests check what each pane shows, what verify()
 * accepts or refuses, and what resultProfile() builds. Each pane test fills the pane with
 * updateViewWithProfile, edits its controls, then calls verify before it reads resultProfile, so
 * the profile it reads holds the trimmed, checked input. The window test swaps the desktop opener
 * for a recorder so that no browser opens, and clears it again at the end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FlickrTestBed.h"
#include "destinations/flickr/FlickrProfile.h"
#include "destinations/flickr/FlickrProfileViewController.h"
#include "destinations/photobucket/PhotoBucketProfile.h"
#include "destinations/photobucket/PhotoBucketProfileViewController.h"
#include "destinations/web/FlickrAuthorizationController.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

namespace vesk {
namespace {

// Returns the first descendant of type Widget whose accessible name matches exactly. findChildren
// searches recursively by default. It returns nullptr when nothing matches, so later lookups that
// dereference the result without a check depend on the name being present.
template <class Widget>
Widget *byName(QWidget *root, const QString &name) {
  for (Widget *widget : root->findChildren<Widget *>())
    if (widget->accessibleName() == name) return widget;
  return nullptr;
}

TEST(FlickrPanesTest, TheFlickrPaneShowsAProfileAndMakesOneFromItsControls) {
  test::TempHome home;
  FlickrProfileViewController pane;
  QWidget *view = pane.view();
  // Every control must exist under these exact accessible names. Later lookups dereference byName
  // without a null check, so this loop names a missing control before a crash would.
  for (const char *name : {"Button Name", "Authorize", "Photo Set", "Only You", "Anyone", "Friends",
                           "Family", "Clipboard"})
    EXPECT_TRUE(byName<QWidget>(view, QString::fromLatin1(name))) << name;

  auto profile = std::make_shared<FlickrProfile>();
  profile->setAccountName(QStringLiteral("alice"));
  profile->setSetName(QStringLiteral("Trips"));
  profile->setIsPublic(false);
  profile->setIsFriends(true);
  profile->setIsEmbed(true);
  ButtonModel button;
  button.setName(QStringLiteral("To Flickr"));
  // The button model supplies only the text of Button Name. Account, set, privacy and embed come
  // from the profile.
  pane.updateViewWithProfile(profile, button);
  // The profile has an account name and no token, and the pane still reports itself authorized.
  EXPECT_TRUE(pane.authorized());
  // isPublic false selects Only You, which leaves the audience boxes enabled.
  EXPECT_TRUE(byName<QRadioButton>(view, "Only You")->isChecked());
  EXPECT_TRUE(byName<QCheckBox>(view, "Friends")->isEnabled());
  EXPECT_EQ(byName<QLineEdit>(view, "Button Name")->text(), QStringLiteral("To Flickr"));
  // The width is fixed so the screenshots compare. The height comes from the size hint so nothing
  // is clipped.
  view->resize(460, view->sizeHint().height());
  EXPECT_TRUE(test::saveScreenshot(*view, QStringLiteral("FlickrPane")));

  // Anyone disables the friends and family boxes, which keep their states.
  byName<QRadioButton>(view, "Anyone")->click();
  EXPECT_FALSE(byName<QCheckBox>(view, "Friends")->isEnabled());
  EXPECT_TRUE(byName<QCheckBox>(view, "Friends")->isChecked());
  // Padded on both sides. verify() trims the text and writes it back into the field, as the next
  // check shows.
  byName<QLineEdit>(view, "Photo Set")->setText(QStringLiteral("  Trips 2  "));
  ASSERT_TRUE(pane.verify());
  EXPECT_EQ(byName<QLineEdit>(view, "Photo Set")->text(), QStringLiteral("Trips 2"));
  // resultProfile returns the base profile pointer. static_pointer_cast assumes it is a
  // FlickrProfile.
  auto result = std::static_pointer_cast<FlickrProfile>(pane.resultProfile());
  EXPECT_TRUE(result->isPublic());
  EXPECT_FALSE(result->isFriends());  // a public photo keeps no audience
  EXPECT_TRUE(result->isEmbed());
  EXPECT_EQ(result->setName(), QStringLiteral("Trips 2"));
  // The pane has no control for the account, so the name is carried over from the profile it was
  // given.
  EXPECT_EQ(result->accountName(), QStringLiteral("alice"));

  // A new button without authorisation cannot be saved.
  FlickrProfileViewController fresh;
  // A null profile and an empty button model stand for a new button with no account.
  fresh.updateViewWithProfile(nullptr, {});
  // The result tests false when refused, and its error() is a list of messages whose first names
  // the missing authorization.
  const auto refused = fresh.verify();
  ASSERT_FALSE(refused);
  EXPECT_TRUE(
      refused.error().first().startsWith(QLatin1String("You must authorize Vesk with Flickr")));
  EXPECT_EQ(byName<QLabel>(fresh.view(), "Account")->text(), QStringLiteral("Not authorized"));
  // 256 characters is one past what the Photo Set validator accepts. 255 still passes.
  QString tooLong(256, u'x');
  byName<QLineEdit>(fresh.view(), "Photo Set")->setText(QString(255, u'x'));
  EXPECT_TRUE(byName<QLineEdit>(fresh.view(), "Photo Set")->hasAcceptableInput());
  byName<QLineEdit>(fresh.view(), "Photo Set")->setText(tooLong);
  EXPECT_FALSE(byName<QLineEdit>(fresh.view(), "Photo Set")->hasAcceptableInput());
  fresh.view()->resize(460, fresh.view()->sizeHint().height());
  EXPECT_TRUE(test::saveScreenshot(*fresh.view(), QStringLiteral("FlickrPane-new")));
}

TEST(FlickrPanesTest, ThePhotoBucketPaneKeepsItsUserWhenNotAuthorizedAgain) {
  test::TempHome home;
  PhotoBucketProfileViewController pane;
  QWidget *view = pane.view();
  for (const char *name : {"Button Name", "Authorize", "Album", "Clipboard"})
    EXPECT_TRUE(byName<QWidget>(view, QString::fromLatin1(name))) << name;
  auto profile = std::make_shared<PhotoBucketProfile>();
  profile->setAlbumName(QStringLiteral("Holiday_2024"));
  PBUser user;
  user.userName = QStringLiteral("alice");
  user.userSubdomain = QStringLiteral("api1.pb.test");
  user.loginState = 2;
  profile->setUser(user);
  // An empty button model. The Account label takes its text from the profile's user.
  pane.updateViewWithProfile(profile, {});
  EXPECT_EQ(byName<QLabel>(view, "Account")->text(), QStringLiteral("alice"));
  view->resize(460, view->sizeHint().height());
  EXPECT_TRUE(test::saveScreenshot(*view, QStringLiteral("PhotoBucketPane")));
  // Padded with spaces, which verify() trims from the album name.
  byName<QLineEdit>(view, "Album")->setText(QStringLiteral(" Holiday_2024 "));
  ASSERT_TRUE(pane.verify());
  const auto result = std::static_pointer_cast<PhotoBucketProfile>(pane.resultProfile());
  EXPECT_EQ(result->albumName(), QStringLiteral("Holiday_2024"));
  // The user from the profile reaches the result even though this pane never authorized again.
  ASSERT_TRUE(result->user());
  EXPECT_EQ(result->user()->userName, QStringLiteral("alice"));

  PhotoBucketProfileViewController fresh;
  fresh.updateViewWithProfile(nullptr, {});
  const auto refused = fresh.verify();
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().first().contains(QLatin1String("with PhotoBucket before")));
}

TEST(FlickrPanesTest, TheAuthorizationWindowGoesFromStartToFinish) {
  test::TempHome home;
  QList<QUrl> opened;
  // Records each URL the window asks to open instead of opening it. Returning true reports the
  // open as done.
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened.append(url);
    return true;
  });
  FlickrAuthorizationController window;
  window.setAuthorizationURL(QUrl(QStringLiteral("https://www.flickr.test/services/auth")));
  window.show();
  EXPECT_TRUE(test::saveScreenshot(window, QStringLiteral("AuthorizationWindow-ready")));
  QPushButton *start = byName<QPushButton>(&window, "Start");
  ASSERT_TRUE(start);
  EXPECT_TRUE(byName<QPushButton>(&window, "Cancel"));
  // Start opens the authorization URL once, and the same button then carries the accessible name
  // Finish.
  start->click();
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(window.isAuthorizing());
  EXPECT_EQ(start->accessibleName(), QStringLiteral("Finish"));
  EXPECT_TRUE(test::saveScreenshot(window, QStringLiteral("AuthorizationWindow-in-progress")));

  // The service name given to the constructor appears in the title, so this one window class also
  // serves PhotoBucket.
  FlickrAuthorizationController photobucket(QStringLiteral("PhotoBucket"));
  photobucket.show();
  EXPECT_TRUE(photobucket.windowTitle().contains(QLatin1String("PhotoBucket")));
  EXPECT_TRUE(test::saveScreenshot(photobucket, QStringLiteral("AuthorizationWindow-PhotoBucket")));
  DesktopOpener::setStandIn({});
}

}  // namespace
}  // namespace vesk
