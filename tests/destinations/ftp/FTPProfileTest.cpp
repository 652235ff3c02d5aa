/*
 * Checks FTPProfile's stored settings, its defaults, how it reads the connection type from current
 * and older dictionaries, and how it treats user name and port text.
 */
#include <gtest/gtest.h>

#include "destinations/ftp/FTPProfile.h"
#include "support/ProfileChecks.h"

namespace vesk {
namespace {

using Type = FTPProfile::Type;

// Every setter gets a non-default value so the shared check can see that each one reaches the
// stored form; SFTP is expected to serialize as "Secure FTP", and the keychain host joins host and
// port with a colon, e.g. "ftp.example.com:2121".
TEST(FTPProfileTest, EveryStoredSettingCounts) {
  FTPProfile profile;
  profile.setFtpType(Type::SFTP);
  profile.setUserName("ann");
  profile.setHost("ftp.example.com");
  profile.setPort("2121");
  profile.setPath("www/shots");
  profile.setStorePasswordInKeychain(true);
  profile.setIsEmbed(true);
  profile.setImageEmbedCode("<img src=\"[filename]\">");
  profile.setVideoEmbedCode("<video src=\"[filename]\">");
  test::expectEveryStoredSettingCounts(profile);
  EXPECT_EQ(profile.serializeToDictionary().value("ftpType"), "Secure FTP");
  EXPECT_EQ(profile.keychainHost(), "ftp.example.com:2121");
}

TEST(FTPProfileTest, TheDefaultIsFtpOnPort21KeepingThePasswordInTheKeyring) {
  // defaultProfile hands back a base profile pointer, cast here to reach the FTP getters.
  const auto profile = std::static_pointer_cast<FTPProfile>(FTPProfile::defaultProfile());
  EXPECT_EQ(profile->ftpType(), Type::FTP);
  EXPECT_EQ(profile->port(), "21");
  EXPECT_EQ(profile->portNumber(), 21u);
  EXPECT_TRUE(profile->host().isEmpty());
  EXPECT_TRUE(profile->storePasswordInKeychain());
  EXPECT_FALSE(profile->isEmbed());
  EXPECT_EQ(profile->serializationKey(), "ckProfile");
  EXPECT_EQ(profile->profileName(), "FTP");
  EXPECT_EQ(profile->shareHandlerName(), "FTPShareHandler");
}

// Older files name the type under "connectionKitType", as text or number.
TEST(FTPProfileTest, TheTypeIsReadFromNewAndOlderFiles) {
  // A known "ftpType" wins, even over a conflicting "connectionKitType"; an unknown one
  // ("undefined", "gopher") falls back to "connectionKitType", where the number 2 or the text
  // "Secure FTP" gives SFTP; anything unrecognized, and an empty dictionary, gives FTP.
  const struct {
    QVariantMap dictionary;
    Type type;
  } cases[] = {
      {{{"ftpType", "FTP"}}, Type::FTP},
      {{{"ftpType", "Secure FTP"}}, Type::SFTP},
      {{{"ftpType", "undefined"}, {"connectionKitType", "Secure FTP"}}, Type::SFTP},
      {{{"connectionKitType", 2}}, Type::SFTP},
      {{{"connectionKitType", "FTP"}}, Type::FTP},
      {{{"ftpType", "Secure FTP"}, {"connectionKitType", "FTP"}}, Type::SFTP},
      {{{"ftpType", "gopher"}, {"connectionKitType", 7}}, Type::FTP},
      {{}, Type::FTP},
  };
  for (const auto &c : cases) {
    const auto profile =
        std::static_pointer_cast<FTPProfile>(FTPProfile::staticProfileClass().make(c.dictionary));
    EXPECT_EQ(profile->ftpType(), c.type) << qPrintable(c.dictionary.value("ftpType").toString());
    // Whatever was read, the older key is never written back.
    EXPECT_FALSE(profile->serializeToDictionary().contains("connectionKitType"));
  }
}

// A name equal to the current one apart from case, or an empty one, leaves the name unchanged;
// only a really different name replaces it.
TEST(FTPProfileTest, AUserNameDifferingOnlyInCaseIsKept) {
  FTPProfile profile;
  profile.setUserName("Ann");
  profile.setUserName("ann");
  EXPECT_EQ(profile.userName(), "Ann");
  profile.setUserName(QString());
  EXPECT_EQ(profile.userName(), "Ann");
  profile.setUserName("bob");
  EXPECT_EQ(profile.userName(), "bob");
}

TEST(FTPProfileTest, PortsThatAreNotNumbersAreZero) {
  FTPProfile profile;
  // portNumber trims spaces, so " 22 " gives 22, while letters, empty text and "-1" all give 0.
  for (const auto &[text, number] : {std::pair{"abc", 0u}, {"", 0u}, {" 22 ", 22u}, {"-1", 0u}}) {
    profile.setPort(text);
    EXPECT_EQ(profile.portNumber(), number) << text;
  }
}

}  // namespace
}  // namespace vesk
