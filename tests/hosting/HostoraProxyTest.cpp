// The hosting-service client against the fake: sign-in and its hashes, accounts, folders, media
// sets, and the parameters each operation sends.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "hosting/HostoraProxy.h"
#include "net/HVNRESTString.h"
#include "support/hosting/HostoraTestBed.h"

namespace vesk {
namespace {

using test::HostoraTestBed;
using test::RecordedRequest;

class HostoraProxyTest : public ::testing::Test {
 protected:
  // Returns the most recent recorded request for the method, or an empty RecordedRequest when the
  // fake saw none. A later value() or names() call on a method that was never sent then compares
  // against an empty request instead of failing to index.
  RecordedRequest last(const QString &method) const {
    const auto requests = bed.fake.requestsFor(method);
    return requests.empty() ? RecordedRequest{} : requests.back();
  }
  // The names a request carried besides the ones every call carries.
  QStringList sent(const QString &method) const {
    // Keeps the order names() gives, so the expected lists below also check the order in which the
    // parameters were sent.
    QStringList names = last(method).names();
    for (const char *common : {"method", "apiKey", "callSignature"}) names.removeAll(common);
    return names;
  }

  // gtest builds a new fixture for each test, so each test starts with its own fake service, its
  // own recorded requests and its own injected faults.
  HostoraTestBed bed;
};

// The fake expects SHA1(SHA1(password) + secretKey) as the hashed password. The assertions
// recompute that hash from the test password and the fake's secret key.
TEST_F(HostoraProxyTest, SignInSendsASaltedHashAndKeepsTheCode) {
  auto proxy = bed.proxy();
  const HostoraResult<QString> code = proxy->authenticateUser(test::kUserName, test::kPassword);
  ASSERT_TRUE(code) << qPrintable(code.error().msg);
  EXPECT_EQ(proxy->authCode(), *code);
  const RecordedRequest request = last("Hostora.Auth.GetCode");
  EXPECT_EQ(request.value("username"), test::kUserName);
  EXPECT_EQ(request.value("hashedPassword"),
            HVNRESTString::SHA1HashedString(HVNRESTString::SHA1HashedString(test::kPassword) +
                                            bed.fake.options().secretKey));
  // Only the hash travels: no parameter named password may appear in the sign-in request.
  EXPECT_FALSE(request.has("password"));

  // Later calls carry it; a refused sign-in forgets it.
  EXPECT_TRUE(proxy->createMediaGroupWithTitle("Trips"));
  // The code returned by the sign-in is sent as authCode on the next call. The refused sign-in
  // then fails with code 10 and also clears the code the proxy held before.
  EXPECT_EQ(last("Hostora.MediaGroup.Create").value("authCode"), *code);
  const auto refused = proxy->authenticateUser(test::kUserName, "wrong password");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, 10);
  EXPECT_TRUE(proxy->authCode().isEmpty());
  bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraProxyTest, SignInByEmailLooksTheUserUpFirst) {
  auto proxy = bed.proxy();
  const auto code = proxy->authenticateUserWithEmail(test::kEmail, test::kPassword);
  // The result wraps an optional inside the result, so both the call and the inner value must hold
  // before the code is read through **code.
  ASSERT_TRUE(code && *code);
  EXPECT_EQ(proxy->authCode(), **code);
  EXPECT_EQ(last("Hostora.User.GetInfo").value("emailAddress"), test::kEmail);

  // An address the service does not know: one call, and its error.
  bed.fake.clearRequests();
  // Only the user lookup is sent for an unknown address. The sign-in itself is never attempted,
  // and the cleared request list holds exactly that one call.
  const auto unknown = proxy->authenticateUserWithEmail("nobody@example.com", test::kPassword);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, 10);
  EXPECT_EQ(bed.fake.requests().size(), 1u);
}

TEST_F(HostoraProxyTest, ChangingTheEndpointForgetsTheAuthCode) {
  auto proxy = bed.signedInProxy();
  const QString code = proxy->authCode();
  // Setting the same endpoint again keeps the code, while a different URL clears it. logout() also
  // clears a code that was set by hand.
  proxy->setURL(bed.endpoint());
  EXPECT_EQ(proxy->authCode(), code);
  proxy->setURL(bed.endpoint() + "v2/");
  EXPECT_TRUE(proxy->authCode().isEmpty());
  proxy->setAuthCode(code);
  proxy->logout();
  EXPECT_TRUE(proxy->authCode().isEmpty());
}

TEST_F(HostoraProxyTest, ChunkSettingsFollowTheCreationOptions) {
  struct Case {
    std::optional<qint64> maxChunk;
    std::optional<qint64> chunk;
    qint64 expectedMax;
    qint64 expectedChunk;
  };
  // Each row gives the chunk options and the expected results. With neither option set, the
  // maximum is 4000000 and the chunk is 100000. A maximum of 4000000 is accepted as given. A
  // maximum of 4000001 is expected to give 400000. A chunk of 5000000 is held to the default
  // maximum of 4000000. A maximum of 50000 also lowers the default chunk of 100000 to 50000.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 4000000, 100000},
      {4000000, std::nullopt, 4000000, 100000},
      {4000001, std::nullopt, 400000, 100000},
      {std::nullopt, 5000000, 4000000, 4000000},
      {50000, std::nullopt, 50000, 50000},
  };
  for (const Case &c : cases) {
    HostoraProxyOptions options;
    options.maxChunkSize = c.maxChunk;
    options.chunkSize = c.chunk;
    const HostoraProxy proxy("key", "secret", options);
    EXPECT_EQ(proxy.maxChunkSize(), c.expectedMax);
    EXPECT_EQ(proxy.chunkSize(), c.expectedChunk);
  }
  // Built without options, the proxy is expected to report a time-out of 2 and a single attempt
  // per call.
  const HostoraProxy defaults("key", "secret");
  EXPECT_EQ(defaults.timeOut(), 2);
  EXPECT_EQ(defaults.maxNumberOfAttempts(), 1);
}

TEST_F(HostoraProxyTest, AMissingValueEndsTheParameterList) {
  auto signedIn = bed.signedInProxy();
  ASSERT_TRUE(signedIn->createMediaGroupWithTitle("No description"));
  // With no description, the Create request carries only authCode and title. The optional
  // parameter is left out, not sent empty.
  EXPECT_EQ(sent("Hostora.MediaGroup.Create"), QStringList({"authCode", "title"}));
  ASSERT_TRUE(signedIn->createMediaGroupWithTitle("Described", "Words"));
  EXPECT_EQ(sent("Hostora.MediaGroup.Create"), QStringList({"authCode", "title", "description"}));

  auto signedOut = bed.proxy();
  // A proxy that is not signed in fails before sending anything, so no Create request is recorded
  // for it.
  EXPECT_FALSE(signedOut->createMediaGroupWithTitle("T", "D"));
  EXPECT_TRUE(sent("Hostora.MediaGroup.Create").isEmpty());

  // An empty group stops the list right after authCode. No mediaSetId or group parameter follows
  // it.
  signedIn->getURLStringForMediaSet("s1", {});
  EXPECT_EQ(sent("Hostora.MediaSet.GetUrl"), QStringList({"authCode"}));

  const QString group = bed.fake.addGroup(test::kUserName, "Templated", 5);
  const HostoraResult<int> type = signedIn->getTemplateType(group);
  ASSERT_TRUE(type);
  EXPECT_EQ(*type, 5);
  EXPECT_EQ(sent("Hostora.MediaGroup.GetInfo"), QStringList({"authCode", "mediaGroupId"}));
  // An empty password still counts as a value. It is sent, and so are the parameters after it that
  // the shorter call left out: numberToGet, startValue and includeLists.
  EXPECT_TRUE(signedIn->getTemplateType(group, ""));
  EXPECT_EQ(sent("Hostora.MediaGroup.GetInfo"),
            QStringList({"authCode", "mediaGroupId", "password", "numberToGet", "startValue",
                         "includeLists"}));
  // An unknown group id makes the call fail rather than return a default type.
  EXPECT_FALSE(signedIn->getTemplateType("no-such-group"));
}

TEST_F(HostoraProxyTest, FindingAFolderTellsNotFoundFromFailure) {
  auto proxy = bed.proxy();
  const QString vesk = bed.fake.addGroup(test::kUserName, "Vesk");
  // The result has three outcomes: an id when the folder is found, an empty optional when it is
  // not, and an error when the call itself fails. A folder titled Default exists for the user
  // without being added here.
  EXPECT_EQ(proxy->findMediaGroupByUser(test::kUserName, "Vesk").value(), std::optional(vesk));
  EXPECT_EQ(proxy->findMediaGroupByUser(test::kUserName, "Default").value().has_value(), true);
  const auto missing = proxy->findMediaGroupByUser(test::kUserName, "Nothing");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  // Twice: libcurl itself sends a request again once when a kept-alive connection closes unanswered.
  bed.fake.injectFault({"Hostora.MediaGroup.FindByUserAndTitle", test::FakeFault::Kind::Close, 1, 2});
  const auto failed = proxy->findMediaGroupByUser(test::kUserName, "Vesk");
  ASSERT_FALSE(failed);
  // With the connection closed on both sends, the lookup reports failure with code 30001 instead
  // of an empty optional for a missing folder.
  EXPECT_EQ(failed.error().code, 30001);
}

TEST_F(HostoraProxyTest, AccountCreationChainSendsOnlyHashes) {
  auto proxy = bed.proxy();
  const QString password = "new secret 42";
  const auto created = proxy->createAccount("carol", "carol@example.com", password, "FR");
  ASSERT_TRUE(created) << qPrintable(created.error().msg);
  EXPECT_EQ(*created, "carol");
  const RecordedRequest request = last("Hostora.Admin.User.Create");
  // The exact list and order of parameters. The plain password never appears, only its two hashes.
  EXPECT_EQ(request.names(), QStringList({"method", "apiKey", "userName", "email", "country",
                                          "passwordHash", "md5passwordHash", "callSignature"}));
  EXPECT_EQ(request.value("passwordHash"), HVNRESTString::SHA1HashedString(password));
  EXPECT_EQ(request.value("md5passwordHash"),
            HVNRESTString::md5HashedString("carol:Hostora:" + password));

  // The two extra arguments are sent. The second one reaches the service as accountLevel.
  ASSERT_TRUE(proxy->createAccount("dave", "dave@example.com", password, "US", "1", "4"));
  EXPECT_EQ(last("Hostora.Admin.User.Create").value("accountLevel"), "4");

  const auto activation = proxy->createActivateCodeForUserName("carol");
  ASSERT_TRUE(activation);
  // A wrong activation code is a successful call that answers false. The code handed out by
  // createActivateCodeForUserName answers true, and after it the new account can sign in with its
  // password.
  EXPECT_EQ(proxy->activateUserName("carol", "wrong").value(), false);
  EXPECT_EQ(proxy->activateUserName("carol", *activation).value(), true);
  EXPECT_EQ(proxy->sendActivateEmailForUser("carol").value(), "250 OK");
  EXPECT_TRUE(proxy->authenticateUser("carol", password));

  // An email address that already belongs to a user is refused with code 13.
  const auto taken = proxy->createAccount("erin", test::kEmail, password, "US");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code, 13);
  bed.expectEveryRequestSignedAndClean();
}

TEST_F(HostoraProxyTest, SigninTokenCarriesTheResponseHash) {
  auto proxy = bed.signedInProxy();
  const auto token = proxy->getSigninTokenForUser(bed.userId);
  ASSERT_TRUE(token);
  const RecordedRequest request = last("Hostora.Admin.User.GetSigninToken");
  const QString nonce = request.value("nonce");
  // The nonce is a local timestamp with milliseconds, for example 2024-01-02 03:04:05.678.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}$)").match(nonce).hasMatch())
      << qPrintable(nonce);
  EXPECT_EQ(token->keys(), QStringList({"responseToken", "signinToken", "url"}));
  // The reply's responseToken must equal SHA1 over the nonce, the signinToken, the secret key and
  // the caller's auth code, concatenated in that order.
  EXPECT_EQ(token->value("responseToken").toString(),
            HVNRESTString::SHA1HashedString(nonce + token->value("signinToken").toString() +
                                            bed.fake.options().secretKey + proxy->authCode()));
}

TEST_F(HostoraProxyTest, UserInfoCheckCodeCountriesAndFolderList) {
  auto proxy = bed.signedInProxy();
  const auto info = proxy->getUserInfoFromName(test::kUserName);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->value("userId").toString(), bed.userId);
  EXPECT_EQ(info->value("emailAddress").toString(), test::kEmail);
  EXPECT_EQ(proxy->checkCode(proxy->authCode()).value(), true);
  EXPECT_EQ(proxy->userNameFromAuthCode(proxy->authCode()).value(), test::kUserName);
  // Once the fake expires the code, checkCode still succeeds but answers false. A code the fake
  // never issued makes the call itself fail.
  bed.fake.expireAuthCode(proxy->authCode());
  EXPECT_EQ(proxy->checkCode(proxy->authCode()).value(), false);
  EXPECT_FALSE(proxy->checkCode("made-up"));

  // Later calls need a live code, so a fresh one is taken from the fake to replace the expired
  // one.
  proxy->setAuthCode(bed.fake.authCodeFor(test::kUserName));
  const auto countries = proxy->getCountryList();
  ASSERT_TRUE(countries);
  EXPECT_EQ(countries->size(), 3);
  bed.fake.addGroup(test::kUserName, "Zoo");
  bed.fake.addGroup(test::kUserName, "Apples");
  const auto folders = proxy->getMediaGroupInfoListAscendingByTitleForUser(bed.userId);
  ASSERT_TRUE(folders);
  QStringList titles;
  for (const QVariant &folder : *folders) titles.append(folder.toMap().value("title").toString());
  // The fake's Default folder sorts between the two added ones, and the request asks for the
  // TitleAsc order.
  EXPECT_EQ(titles, QStringList({"Apples", "Default", "Zoo"}));
  EXPECT_EQ(last("Hostora.MediaGroup.GetList").value("sortOrder"), "TitleAsc");
  EXPECT_EQ(proxy->getInfoVersion(), std::optional<QString>("3.2.1"));
}

TEST_F(HostoraProxyTest, MediaSetSettingsLinkEmbedCodeAndDelete) {
  auto proxy = bed.signedInProxy();
  QTemporaryDir dir;
  const QString group = bed.fake.addGroup(test::kUserName, "Vesk");
  const HostoraUploadResult set =
      proxy->uploadFile(test::writePatternFile(dir, "clip.mov", 3000), "Clip", QSizeF(640.7, 480.2), group);
  ASSERT_TRUE(set);
  // A width of 640.7 is sent as 640, so the fraction is cut off rather than rounded to 641. A file
  // with no known duration sends duration 0.
  EXPECT_EQ(last("Hostora.MediaSet.SetDefaultMedia").value("width"), "640");
  EXPECT_EQ(last("Hostora.MediaSet.SetDefaultMedia").value("duration"), "0");

  const auto link = proxy->getURLStringForMediaSet(*set, group);
  ASSERT_TRUE(link && *link);
  EXPECT_TRUE(link->value().startsWith("http://www.hostora.test/m/"));
  const auto embed = proxy->getEmbedCodeStringForMediaSet(*set, group);
  ASSERT_TRUE(embed && *embed);
  EXPECT_TRUE((*embed)->startsWith("<iframe"));

  EXPECT_EQ(proxy->setIsCommentEnabled(true, *set).value(), true);
  EXPECT_EQ(last("Hostora.MediaSet.SetIsCommentEnabled").value("isCommentEnabled"), "true");
  EXPECT_EQ(proxy->setIsCommentVisible(false, *set).value(), true);
  EXPECT_EQ(proxy->setIsCommentEmailNotificationEnabled(true, *set).value(), true);
  // The data is stored under the given path key. The fake's media set keeps it byte for byte, as
  // the check below shows.
  EXPECT_TRUE(proxy->setRdtData("<version>1.0.0</version>", *set, "/rdtData/general/controller"));
  const auto sets = bed.fake.mediaSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_TRUE(sets[0].commentEnabled);
  EXPECT_FALSE(sets[0].commentVisible);
  EXPECT_TRUE(sets[0].commentEmail);
  EXPECT_EQ(sets[0].rdtData.at("/rdtData/general/controller"), QByteArray("<version>1.0.0</version>"));

  // A folder that hides embed codes gives none.
  const QString locked = bed.fake.addGroup(test::kUserName, "Locked", 1, "Password");
  // Adding the set to the locked folder must succeed so that the embed lookup below runs against
  // that folder.
  ASSERT_TRUE(proxy->addMediaSet(*set, locked).value());
  const auto none = proxy->getEmbedCodeStringForMediaSet(*set, locked);
  ASSERT_TRUE(none);
  // The call succeeds with an empty optional, which tells a hidden embed code apart from a failed
  // call.
  EXPECT_FALSE(*none);

  EXPECT_TRUE(proxy->deleteMediaSet(*set));
  const auto gone = proxy->getInfoForMediaSet(*set, group);
  ASSERT_FALSE(gone);
  // After deletion, asking for the set's info fails with code 19, and the fake holds no media
  // sets.
  EXPECT_EQ(gone.error().code, 19);
  EXPECT_TRUE(bed.fake.mediaSets().empty());
  bed.expectEveryRequestSignedAndClean();
}

}  // namespace
}  // namespace vesk
