#include <gtest/gtest.h>

#include "toasts/ShareSuccessToast.h"

namespace vesk {
namespace {

using Share = ShareSuccessToast::Share;

// Texts of destinations of every shape: all texts, no embed text, no link text, none at all.
constexpr SuccessToastTexts kAll{"Capture Saved", "Saved, the path is ready.",
                                 "Saved, the code is ready.", "Open the file"};
constexpr SuccessToastTexts kNoEmbed{"Shared to Elsewhere", "Your capture has been tweeted.",
                                     nullptr, "Check out your tweet"};
constexpr SuccessToastTexts kNoTitleNoLinkText{nullptr, "Sent, the link is ready.",
                                               "Sent, the code is ready.", nullptr};

struct Case {
  const char *what;
  Share share;
  const char *title;
  const char *description;
  const char *linkText;
  const char *linkTarget;
};

TEST(ShareSuccessToastTest, TextsFollowTheDestination) {
  using enum ResultTypeKind;
  const Case cases[] = {
      {"link",
       {"Save", kAll, false, ClipboardString, "/home/u/a.png"},
       "Capture Saved",
       "Saved, the path is ready.",
       "Open the file",
       "/home/u/a.png"},
      {"embed",
       {"Save", kAll, true, ClipboardString, "<img/>"},
       "Capture Saved",
       "Saved, the code is ready.",
       "Open the file",
       "<img/>"},
      // No embed text of its own: the link text stands in.
      {"embed without an embed text",
       {"Elsewhere", kNoEmbed, true, ClipboardString, "https://t.example/1"},
       "Shared to Elsewhere",
       "Your capture has been tweeted.",
       "Check out your tweet",
       "https://t.example/1"},
      // No title: "Uploaded to " and the name; no link text: the link has none.
      {"no title, no link text",
       {"Server", kNoTitleNoLinkText, true, ClipboardString, "ftp://h/a.png"},
       "Uploaded to Server",
       "Sent, the code is ready.",
       "",
       "ftp://h/a.png"},
      // The image itself is on the clipboard: no link even when the record carries one.
      {"image on the clipboard",
       {"Copy", kAll, false, ClipboardImage, "/tmp/x.png"},
       "Capture Saved",
       "Saved, the path is ready.",
       "",
       ""},
      {"no texts of its own",
       {"Evernote", {}, false, None, ""},
       "Uploaded to Evernote",
       "Your capture has been successfully uploaded.",
       "",
       ""},
      {"no texts, a link",
       {"My Server", {}, false, ClipboardString, "https://m.example/x"},
       "Uploaded to My Server",
       "Your capture has been successfully uploaded.",
       "",
       "https://m.example/x"},
  };
  for (const Case &c : cases) {
    const ShareSuccessToast toast = ShareSuccessToast::forShare(c.share);
    EXPECT_EQ(toast.title, c.title) << c.what;
    EXPECT_EQ(toast.description, c.description) << c.what;
    EXPECT_EQ(toast.linkText, c.linkText) << c.what;
    EXPECT_EQ(toast.linkTarget, c.linkTarget) << c.what;
  }
}

}  // namespace
}  // namespace vesk
