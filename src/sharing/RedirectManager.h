#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

// Redirect tags: every help page, web page and feed link is named by a tag; our redirect service
// sends the browser on to the page currently behind it. A destination keeps the tags of its own
// pages in its folder.
inline constexpr const char *kRedirectTagVeskMacHelp = "veskmachelp";
inline constexpr const char *kRedirectTagVeskFeedback = "veskfeedback";
inline constexpr const char *kRedirectTagVeskHelp = "veskhelp";
inline constexpr const char *kRedirectTagVeskGetStarted = "veskgetstarted";
inline constexpr const char *kRedirectTagVeskHowDoI = "veskhowdoi";
inline constexpr const char *kRedirectTagButtonHelp = "buttonhelp";
inline constexpr const char *kRedirectTagForgotHRPass = "forgothrpass";
inline constexpr const char *kRedirectTagSeeWhatsNew = "seewhatsnew";

class RedirectManager {
 public:
  // User default overriding the redirect endpoint (an absolute http or https URL).
  static inline const QString kRedirectEndpointKey = QStringLiteral("RedirectEndpoint");
  // Our own redirect service, used unless the setting names another.
  static inline const QString kDefaultRedirectEndpoint =
      QStringLiteral("https://redirect.vesk.app/redirect.asp");

  // The platform the redirect query names, so the service sends a Linux user to Linux pages.
  static inline const QString kPlatform = QStringLiteral("linux");

  // The endpoint with the query target=<tag>&product=vesk&lang=enu&ver=<the program's version>&
  // os=linux; an invalid URL for an empty tag. Characters of the tag that would end or change the
  // query are percent-encoded, so a tag from outside can only ever be the target.
  static QUrl URLForRedirectTag(const QString &tag);
  // A link the user pressed: URLForRedirectTag(tag) in the user's browser, and where none opened
  // it the alert that says so (DesktopLinks::openWebPage); nothing for an empty tag. Returns at
  // once.
  static void launchRedirectTag(const QString &tag);

  // The endpoint in use: the setting when it is a valid http(s) URL, else the default.
  static QUrl redirectEndpoint();
};

}  // namespace vesk
