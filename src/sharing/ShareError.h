#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vesk {

// Why a share or a delete failed: a kind the program acts on, and the texts the user is shown.
// Code decides by the kind, never by comparing texts; the notification's "error" dictionary
// ("errorTitle", "errorMessage", optional "errorType", and any details) is made from it only when
// the failure is posted (toDictionary()).
struct ShareError {
  enum class Kind {
    NoNetwork,        // the network is unavailable (errorType 4)
    LoginCancelled,   // the user cancelled a login (a share's carries errorType 8: an alert)
    UploadCancelled,  // the user cancelled the share
    Keychain,         // the keyring could not give a stored credential
    AuthenticationRefused,  // the service refused the account's login or token
    ConnectionFailed,       // the network is there but the service could not be reached
    Untrusted,        // the service's certificate did not verify (self-signed, an unknown authority)
    ServerRefused,    // the service answered with an error status (`httpStatus`)
    TooLarge,         // the capture, or a reply, is larger than the service takes
    NotFound,         // the service says it has no such item: a copy to remove is gone already
    SystemError,      // an operation of the platform failed with a description of its own
    Alert,            // a failure the destination describes in an alert's words
    Destination,      // a failure of one destination; `reason` names which
    NoProfile,        // the capture's record holds no profile a share could be made with
    CaptureUnreadable,  // the capture's file is empty or cannot be read: nothing was handed over
    Unknown,          // anything else
  };

  // Keys of the dictionary form.
  static inline const QString kTitle = QStringLiteral("errorTitle");
  static inline const QString kMessage = QStringLiteral("errorMessage");
  static inline const QString kType = QStringLiteral("errorType");
  static constexpr int kErrorTypeNoNetwork = 4;
  static constexpr int kErrorTypeLoginCancelled = 8;   // shown as an alert instead of a toast

  Kind kind = Kind::Unknown;
  QString reason;                  // for Kind::Destination: a stable name, "notAFolder"
  QString title;                   // the toast's title; null: left out of the dictionary
  QString message;                 // the sentence shown; null: left out of the dictionary
  std::optional<int> errorType;
  QVariantMap details;             // further keys of the dictionary ("filePath", ...)
  // The HTTP status of a refusal (Kind::ServerRefused and others); not in the dictionary.
  std::optional<int> httpStatus = std::nullopt;

  // A failure of one destination with its texts (already localised) and details.
  static ShareError destination(const QString &reason, const QString &title,
                                const QString &message, const QVariantMap &details = {});

  QVariantMap toDictionary() const;
  bool operator==(const ShareError &) const = default;
};

}  // namespace vesk

Q_DECLARE_METATYPE(vesk::ShareError)
