#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vesk {

// The site configuration: an optional file "VeskAppConfig.xml" in the user's preferences folder,
// written by an administrator, that can turn the update checks off. Read once, on first use;
// `loadParameters()` reads it again. Any thread.
//
// The file is XML whose root element's children are read by name: "CheckForUpdates" and
// "ShowTutorial", each holding a boolean text (true when it starts, after blanks, with Y, y, T, t
// or a digit 1 to 9). A file that declares its own document type is validated against the
// declarations it carries inline (nothing is ever fetched: no network, no external entities or
// document types); a file without inline declarations is judged by its elements: only those two,
// each holding text. A file that cannot be read as XML, or is not valid, makes the configuration
// invalid and leaves updates and the tutorial on.
class VeskAppConfiguration {
 public:
  struct Parameters {
    bool valid = true;
    bool appUpdatesEnabled = true;
    bool tutorialEnabled = true;
  };

  static bool isValid();
  static bool appUpdatesEnabled();
  static bool tutorialEnabled();
  static QString configurationFilePath();
  // Reads the file again.
  static void loadParameters();

  // The parameters of a file's contents; nothing stands for no file.
  static Parameters parametersFromData(const std::optional<QByteArray> &data);
  // The boolean reading of an element's text.
  static bool boolFromText(const QString &text);
};

}  // namespace vesk
