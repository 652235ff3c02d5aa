// The Framix upsell: its content file and its window.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "platform/DesktopOpener.h"
#include "shell/upsell/FramixUpsellController.h"
#include "shell/upsell/UpsellContent.h"
#include "support/ModalDialogs.h"
#include "support/Screenshots.h"

namespace vesk {
namespace {

// Builds a content file with the given root version attribute and fixed campaign, title, image,
// primary and cancel elements; `other` is spliced between the primary and cancel buttons, so an
// empty `other` gives content with no other button.
QByteArray content(const QByteArray &version, const QByteArray &other) {
  return "<?xml version=\"1.0\"?>\n<UpsellContent version=\"" + version +
         "\">\n"
         "  <CampaignVersion>1.9</CampaignVersion>\n"
         "  <DialogTitle>Do more with Framix</DialogTitle>\n"
         "  <Image source-url=\"art/picture.png\" redirect-target=\"up_image\"/>\n"
         "  <PrimaryButton label=\"Learn More\" redirect-target=\"up_primary\"/>\n" +
         other + "  <CancelButton label=\"Not Now\"/>\n</UpsellContent>\n";
}

// Each test gets its own temporary directory that holds both the picture and the content file, so
// the relative image path resolves beside the content.
class UpsellTest : public ::testing::Test {
 protected:
  // Writes a 240 by 120 solid-colour picture under art/ so that the content's image source-url
  // names a file that exists.
  UpsellTest() {
    QDir().mkpath(dir.filePath("art"));
    QImage picture(240, 120, QImage::Format_ARGB32);
    picture.fill(QColor(47, 128, 237));
    picture.save(dir.filePath("art/picture.png"));
  }
  // Each call truncates and rewrites content.xml, then parses it through a local file URL; if the
  // open fails, the failure is recorded but parsing still runs.
  std::optional<UpsellContent> read(const QByteArray &xml) {
    const QString path = dir.filePath("content.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();
    return UpsellContent::contentFromURL(QUrl::fromLocalFile(path));
  }
  QTemporaryDir dir;
};

TEST_F(UpsellTest, WindowWithoutOtherButtonOpensThePrimaryTarget) {
  // Version "1.9" reads as 1; the picture is beside the content file.
  const auto upsell = read(content("1.9", ""));
  ASSERT_TRUE(upsell.has_value());
  EXPECT_EQ(upsell->campaignVersion, 1.9);
  // The relative source-url comes back resolved against the folder of the content file.
  EXPECT_EQ(upsell->imageURL, QUrl::fromLocalFile(dir.filePath("art/picture.png")));
  QList<QUrl> opened;
  bool otherShown = true;
  QString title;
  QString imageName;
  // The callback runs when the modal named "FramixUpsellWindow" appears; it reads the title,
  // visibility and image name before clicking primary, because the click closes the window.
  test::answerNextModal(
      [&](QWidget *window) {
        auto *upsellWindow = qobject_cast<FramixUpsellController *>(window);
        ASSERT_NE(upsellWindow, nullptr);
        title = window->windowTitle();
        otherShown = upsellWindow->otherButton()->isVisible();
        imageName = upsellWindow->imageButton()->accessibleName();
        test::saveScreenshot(*window, "upsell-window");
        upsellWindow->primaryButton()->click();
      },
      "FramixUpsellWindow");
  // URLs are collected instead of opened; the scope guard below clears the replacement even when
  // an assertion returns early.
  DesktopOpener::setStandIn([&](const QUrl &url) {
    opened << url;
    return true;
  });
  const auto restore = qScopeGuard([] { DesktopOpener::setStandIn({}); });
  EXPECT_TRUE(FramixUpsellController::runModalWindowWithUpsellContent(*upsell));
  EXPECT_EQ(title, "Do more with Framix");
  EXPECT_FALSE(otherShown);
  EXPECT_EQ(imageName, "Learn more");
  ASSERT_EQ(opened.size(), 1);
  // The single opened URL carries the primary button's redirect target in its query.
  EXPECT_TRUE(opened.front().query().contains("target=up_primary"));
}

TEST_F(UpsellTest, IncompleteOrOtherVersionsShowNoWindow) {
  // An other button with a label but no target: no window.
  const auto halfOther = read(content("1", "  <OtherButton label=\"Try It\"/>\n"));
  ASSERT_TRUE(halfOther.has_value());
  EXPECT_FALSE(FramixUpsellController::runModalWindowWithUpsellContent(*halfOther));
  // Version 2, no version, entities or a document type, not XML: no content at all.
  EXPECT_FALSE(read(content("2", "")).has_value());
  EXPECT_FALSE(read(content("abc", "")).has_value());
  // Any version 1.x reads; one past every integer (what the fuzzer sent) or none at all does not.
  EXPECT_TRUE(read(content("1.9", "")).has_value());
  // The version has 81 digits before the fraction, far too large to read as an integer.
  EXPECT_FALSE(read(content("1" + QByteArray(80, '1') + ".9", "")).has_value());
  EXPECT_FALSE(read(content("-1e300", "")).has_value());
  EXPECT_FALSE(read(content("nan", "")).has_value());
  // mid(22) drops the 22-byte XML declaration, so the doctype leads the document.
  EXPECT_FALSE(
      read("<!DOCTYPE UpsellContent [<!ENTITY t \"x\">]>" + content("1", "").mid(22)).has_value());
  EXPECT_FALSE(read("<UpsellContent").has_value());
  // Never from the network.
  EXPECT_FALSE(UpsellContent::contentFromURL(QUrl("https://vesk.app/upsell.xml")).has_value());
}

TEST_F(UpsellTest, TheBundledContentIsComplete) {
  const auto upsell = UpsellContent::contentFromURL(UpsellContent::defaultContentURL());
  ASSERT_TRUE(upsell.has_value());
  EXPECT_TRUE(upsell->isComplete());
  EXPECT_TRUE(upsell->hasOtherButton());
  // Prefixing ":" reads the image URL's path as a Qt resource path.
  EXPECT_FALSE(QImage(":" + upsell->imageURL.path()).isNull());
}

}  // namespace
}  // namespace vesk
