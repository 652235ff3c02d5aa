/*
 * Checks how VeskAppConfiguration turns a small XML file into three flags: valid,
 * appUpdatesEnabled and tutorialEnabled. boolFromText decides each element's text, and
 * parametersFromData judges a whole document or its absence. loadParameters reads the file at
 * configurationFilePath into static state, which isValid and the two getters report. The cases pin
 * down four behaviours. A missing file is valid with both features on. Unusable content is invalid
 * and leaves both features on. A document type is validated when the file declares one. Nothing
 * referenced from outside the document is loaded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/VeskAppConfiguration.h"
#include "support/TempHome.h"

namespace vesk {
namespace {

using Parameters = VeskAppConfiguration::Parameters;

// Passing bytes always means a file was present, even an empty one; only std::nullopt stands for
// no file.
Parameters parse(const QByteArray &xml) { return VeskAppConfiguration::parametersFromData(xml); }

TEST(VeskAppConfiguration, BooleanTexts) {
  struct Case {
    const char *text;
    bool value;
  };
  // Per these rows, a text reads as true when, after leading spaces, it starts with Y, y, T, t or
  // a digit 1 to 9. So "9 lives" is true, while "01", "-1" and the empty text are false.
  for (const Case &c : std::vector<Case>{{"YES", true}, {"Yes", true}, {"  yes", true}, {"true", true}, {"T", true},
                                         {"1", true}, {"9 lives", true}, {"NO", false}, {"0", false}, {"", false},
                                         {"false", false}, {"  no", false}, {"-1", false}, {"01", false}}) {
    EXPECT_EQ(VeskAppConfiguration::boolFromText(c.text), c.value) << c.text;
  }
}

TEST(VeskAppConfiguration, FilesAndWhatTheyMean) {
  struct Case {
    const char *what;
    std::optional<QByteArray> data;
    Parameters expected;
  };
  // The internal subset allows at most one of each element, CheckForUpdates before ShowTutorial.
  // The invalid case below breaks only the order, not the element set.
  const QByteArray dtd =
      "<!DOCTYPE VeskAppConfig [<!ELEMENT VeskAppConfig (CheckForUpdates?, ShowTutorial?)>"
      "<!ELEMENT CheckForUpdates (#PCDATA)><!ELEMENT ShowTutorial (#PCDATA)>]>";
  // Each expected triple is {valid, appUpdatesEnabled, tutorialEnabled}. Without a document type,
  // the root's name does not matter (C works), but an unknown element or nested markup makes the
  // file invalid. Every invalid case keeps both features on instead of applying part of the file.
  // Per these rows, a later duplicate element wins, and a root left unclosed is still read and
  // applied.
  const std::vector<Case> cases{
      {"no file", std::nullopt, {true, true, true}},
      {"an empty file", QByteArray(), {false, true, true}},
      {"not XML at all", "this is not xml", {false, true, true}},
      {"no document type, known elements",
       "<VeskAppConfig><CheckForUpdates>NO</CheckForUpdates><ShowTutorial>0</ShowTutorial></VeskAppConfig>",
       {true, false, false}},
      {"no document type, an unknown element", "<VeskAppConfig><Launch>rockets</Launch></VeskAppConfig>",
       {false, true, true}},
      {"no document type, nested markup", "<C><CheckForUpdates><b>NO</b></CheckForUpdates></C>", {false, true, true}},
      {"a later element overrides", "<C><CheckForUpdates>NO</CheckForUpdates><CheckForUpdates>Yes</CheckForUpdates></C>",
       {true, true, true}},
      {"valid against its own declarations", dtd + "<VeskAppConfig><CheckForUpdates>0</CheckForUpdates></VeskAppConfig>",
       {true, false, true}},
      {"invalid against its own declarations",
       dtd + "<VeskAppConfig><ShowTutorial>1</ShowTutorial><CheckForUpdates>0</CheckForUpdates></VeskAppConfig>",
       {false, true, true}},
      {"repaired markup", "<C><CheckForUpdates>NO</CheckForUpdates>", {true, false, true}},
  };
  for (const Case &c : cases) {
    const Parameters p = VeskAppConfiguration::parametersFromData(c.data);
    EXPECT_EQ(p.valid, c.expected.valid) << c.what;
    EXPECT_EQ(p.appUpdatesEnabled, c.expected.appUpdatesEnabled) << c.what;
    EXPECT_EQ(p.tutorialEnabled, c.expected.tutorialEnabled) << c.what;
  }
}

// Nothing outside the file is ever read: not an external entity, not external declarations, not
// a document type named by address.
TEST(VeskAppConfiguration, NeverLoadsAnythingFromOutside) {
  test::TempHome home;
  // True only when the file opened and every byte was written, so the ASSERTs below also catch a
  // short write.
  const auto write = [](const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  const QString secret = home.file("secret.txt");
  ASSERT_TRUE(write(secret, "YES"));
  const QString declarations = home.file("decl.dtd");
  ASSERT_TRUE(write(declarations, "<!ELEMENT C (CheckForUpdates)><!ELEMENT CheckForUpdates (#PCDATA)>"));

  // Loaded, the entity would give "YES"; unloaded the element is empty, which reads as false.
  const Parameters entity = parse("<!DOCTYPE C [<!ELEMENT C ANY><!ELEMENT CheckForUpdates ANY>"
                                  "<!ENTITY answer SYSTEM \"file://" + secret.toUtf8() +
                                  "\">]><C><CheckForUpdates>&answer;</CheckForUpdates></C>");
  // The document stays valid with the entity left unexpanded; CheckForUpdates reading as false is
  // what shows the secret file was not read.
  EXPECT_TRUE(entity.valid);
  EXPECT_FALSE(entity.appUpdatesEnabled);

  // Loaded, the outside declarations would make the file valid.
  const Parameters outsideDeclarations =
      parse("<!DOCTYPE C [<!ENTITY % outside SYSTEM \"file://" + declarations.toUtf8() +
            "\"> %outside;]><C><CheckForUpdates>NO</CheckForUpdates></C>");
  EXPECT_FALSE(outsideDeclarations.valid);

  const Parameters network = parse("<!DOCTYPE C SYSTEM \"http://127.0.0.1:9/config.dtd\">"
                                   "<C><CheckForUpdates>NO</CheckForUpdates></C>");
  EXPECT_TRUE(network.valid);   // judged by its elements: the named document type is not fetched
  EXPECT_FALSE(network.appUpdatesEnabled);
}

TEST(VeskAppConfiguration, ReadsTheFileInThePreferencesFolder) {
  test::TempHome home;
  // TempHome moves the home folder, so the file looked for lies inside the temporary one.
  EXPECT_TRUE(VeskAppConfiguration::configurationFilePath().startsWith(home.path()));
  VeskAppConfiguration::loadParameters();
  // With no file yet, the load counts as valid, matching the missing-file case above.
  EXPECT_TRUE(VeskAppConfiguration::isValid());
  // A fresh home may lack the preferences folder, so it is made before writing.
  QDir().mkpath(QFileInfo(VeskAppConfiguration::configurationFilePath()).path());
  QFile file(VeskAppConfiguration::configurationFilePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<C><CheckForUpdates>NO</CheckForUpdates></C>");
  file.close();
  VeskAppConfiguration::loadParameters();
  EXPECT_TRUE(VeskAppConfiguration::isValid());
  EXPECT_FALSE(VeskAppConfiguration::appUpdatesEnabled());
  EXPECT_TRUE(VeskAppConfiguration::tutorialEnabled());
  // Removing the file and loading again shows that the static state is recomputed, not kept from
  // the previous load.
  file.remove();
  VeskAppConfiguration::loadParameters();
  EXPECT_TRUE(VeskAppConfiguration::appUpdatesEnabled());
}

}  // namespace
}  // namespace vesk
