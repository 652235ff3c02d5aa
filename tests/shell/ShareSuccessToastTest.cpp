/*
 * Tests ShareSuccessToast::forShare, which turns a finished Share into the title, description,
 * link text and link target of a toast. Each case gives the profile name, the share button's name,
 * an embed flag (true in the embed cases), the kind of result, and the result string, along with
 * the four expected texts.
 */
#include <gtest/gtest.h>

#include "shell/ShareSuccessToast.h"

namespace vesk {
namespace {

using Share = ShareSuccessToast::Share;

// what names the case in the failure output.
struct Case {
  const char *what;
  Share share;
  const char *title;
  const char *description;
  const char *linkText;
  const char *linkTarget;
};

// The title follows the destination, and the embed flag swaps "link" for "embed code" or "custom
// code" in the description. An image result gives no link even when a string is present. An empty
// profile name makes the button name the key. An unknown key gives "Uploaded to" plus that key, a
// general description, and a link target without link text.
TEST(ShareSuccessToastTest, TextsFollowTheDestination) {
  const Case cases[] = {
      {"Hostora link", {"Hostora", "Share", false, ResultTypeKind::ClipboardString, "https://h.example/a"},
       "Uploaded to Hostora", "Your capture has been sent and the link is ready to be pasted.", "View on Hostora",
       "https://h.example/a"},
      {"Hostora embed", {"Hostora", "Share", true, ResultTypeKind::ClipboardString, "<embed/>"},
       "Uploaded to Hostora", "Your capture has been sent and the embed code is ready to be pasted.",
       "View on Hostora", "<embed/>"},
      {"Save opens the file", {"Save", "Save", false, ResultTypeKind::ClipboardString, "/home/u/Desktop/a.png"},
       "Capture Saved", "Your capture has been saved and the file path is ready to be pasted.", "Open the file",
       "/home/u/Desktop/a.png"},
      {"Save with a custom code", {"Save", "Save", true, ResultTypeKind::ClipboardString, "<img/>"},
       "Capture Saved", "Your capture has been saved and the custom code is ready to be pasted.", "Open the file",
       "<img/>"},
      // The image itself is on the clipboard: no link even when the record carries one.
      {"Copy", {"Copy", "Copy", false, ResultTypeKind::ClipboardImage, "/tmp/x.png"}, "Capture Copied",
       "Your capture is ready to be pasted.", "", ""},
      // No embed text of its own: the link text stands in.
      {"Twitter embed", {"Twitter", "Tweet", true, ResultTypeKind::ClipboardString, "https://t.example/1"},
       "Shared to Twitter", "Your capture has been tweeted.", "Check out your tweet", "https://t.example/1"},
      {"FTP embed, no link text", {"FTP", "FTP", true, ResultTypeKind::ClipboardString, "ftp://h/a.png"},
       "Uploaded to FTP Server", "Your capture has been uploaded and the custom code is ready to be pasted.", "",
       "ftp://h/a.png"},
      {"YouTube", {"YouTube", "YT", false, ResultTypeKind::ClipboardString, "https://y.example/v"},
       "Uploaded to YouTube",
       "The link to your video is ready to be pasted. Allow YouTube a few minutes to process the video.",
       "View your video", "https://y.example/v"},
      {"Evernote", {"Evernote", "Note", false, ResultTypeKind::None, ""}, "Uploaded to Evernote",
       "Your capture has been successfully uploaded.", "", ""},
      // A profile without a name: the share button's name is the key.
      {"no profile name", {"", "Copy", false, ResultTypeKind::None, ""}, "Capture Copied",
       "Your capture is ready to be pasted.", "", ""},
      {"unknown key", {"", "My Server", false, ResultTypeKind::ClipboardString, "https://m.example/x"},
       "Uploaded to My Server", "Your capture has been successfully uploaded.", "", "https://m.example/x"},
  };
  for (const Case &c : cases) {
    // Each case is built on its own, so one case cannot affect the next.
    const ShareSuccessToast toast = ShareSuccessToast::forShare(c.share);
    EXPECT_EQ(toast.title, c.title) << c.what;
    EXPECT_EQ(toast.description, c.description) << c.what;
    EXPECT_EQ(toast.linkText, c.linkText) << c.what;
    EXPECT_EQ(toast.linkTarget, c.linkTarget) << c.what;
  }
}

}  // namespace
}  // namespace vesk
