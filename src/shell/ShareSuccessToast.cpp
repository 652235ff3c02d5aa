/*
 * Builds a success toast's title, description and link from a fixed table of destinations. The
 * table is keyed by the profile's name, or by the share location when that name is empty. A row
 * gives only the texts its destination has; every missing text falls back to a generic one, and an
 * unknown key uses only generic texts.
 */
#include "shell/ShareSuccessToast.h"

#include <array>

#include "core/Localization.h"

namespace vesk {

namespace {

// One destination's texts; nullptr where it has none of its own.
struct Row {
  // Compared exactly and case-sensitively with the share's key.
  const char *key;
  const char *title;          // nullptr: "Uploaded to " and the key
  const char *linkDescription;
  // nullptr: embeds take the link description too.
  const char *embedDescription;
  // nullptr: a link target may still be set while the link text stays empty.
  const char *linkText;
};

constexpr const char *kSentLink = "Your capture has been sent and the link is ready to be pasted.";
constexpr const char *kSentEmbed = "Your capture has been sent and the embed code is ready to be pasted.";

constexpr std::array kRows{
    Row{"Hostora", nullptr, kSentLink, kSentEmbed, "View on Hostora"},
    Row{"Save", "Capture Saved", "Your capture has been saved and the file path is ready to be pasted.",
        "Your capture has been saved and the custom code is ready to be pasted.", "Open the file"},
    Row{"Copy", "Capture Copied", "Your capture is ready to be pasted.", nullptr, nullptr},
    Row{"Twitter", "Shared to Twitter", "Your capture has been tweeted.", nullptr, "Check out your tweet"},
    Row{"Facebook", "Shared to Facebook", "Your status has been updated.", nullptr, "Check out your status"},
    Row{"YouTube", nullptr,
        "The link to your video is ready to be pasted. Allow YouTube a few minutes to process the video.",
        "The embed code to your video is ready to be pasted. Allow YouTube a few minutes to process the video.",
        "View your video"},
    Row{"Flickr", nullptr, kSentLink, kSentEmbed, "View your image"},
    Row{"FTP", "Uploaded to FTP Server", "Your capture has been uploaded.",
        "Your capture has been uploaded and the custom code is ready to be pasted.", nullptr},
};

// First match in table order. A key not in the table, such as "hostora" in lower case, gives
// nullptr.
const Row *rowFor(const QString &key) {
  for (const Row &row : kRows) {
    if (key == QLatin1String(row.key)) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

ShareSuccessToast ShareSuccessToast::forShare(const Share &share) {
  // For example, an empty profile name with share location "FTP" finds the FTP row and the title
  // "Uploaded to FTP Server".
  const QString key = share.profileName.isEmpty() ? share.shareLocation : share.profileName;
  const Row *row = rowFor(key);
  ShareSuccessToast toast;
  // The fallback appends the key untranslated: "Hostora", with no title, gives "Uploaded to
  // Hostora".
  toast.title = row && row->title ? localizedString(row->title, "Vesk")
                                  : localizedString("Uploaded to ", "Vesk") + key;

  const char *description = nullptr;
  if (row) {
    // For example, an embed share to "Copy" has no embed text, so it gets "Your capture is ready
    // to be pasted."
    description = share.isEmbed && row->embedDescription ? row->embedDescription : row->linkDescription;
  }
  toast.description = localizedString(description ? description : "Your capture has been successfully uploaded.",
                                       "Vesk");

  // An image put on the clipboard has nothing to link to, whatever link the record carries.
  if (!share.url.isEmpty() && share.resultType != ResultTypeKind::ClipboardImage) {
    // An empty URL leaves both link fields empty.
    toast.linkTarget = share.url;
    if (row && row->linkText) {
      toast.linkText = localizedString(row->linkText, "Vesk");
    }
  }
  return toast;
}

}  // namespace vesk
