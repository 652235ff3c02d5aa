#pragma once

// Every destination that puts a capture online behind one face, so that the roads a share takes
// at its service (an answer lost after the body, a Stop after the body, a trickled answer and its
// Cancel, a sign-in the service dropped, a delete it refuses, a Stop while a call stalls) are one
// table of cases run over them all, in process and in the built program. Each adapter brings its
// service's loopback fake (or the FTP and SFTP servers), the user defaults that point at it, a
// signed-in profile whose secrets wait in the keyring, its handler, and what the service holds.

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "core/CaptureInfo.h"
#include "sharing/Profile.h"
#include "support/net/SpoiledAnswer.h"

namespace vesk {
class ShareHandlerBase;
}

namespace vesk::test {

class LoopbackHttpServer;

// The roads of the table.
enum class ServiceRoad {
  AnswerLostAfterTheBody,           // the service stores the upload, its answer never comes
  AnswerLostBesideAHeldCopy,        // the same, the service holding a shared copy of the same title
  StopAfterTheBody,                 // the upload is in, its answer stalls, the user stops the share
  TrickledAnswerCancelled,          // the upload is in, its answer trickles, the user cancels
  SignInDropped,                    // the service no longer takes the sign-in of an earlier share
  DeleteRefusedAtTheStop,           // stopped after the body, the service refuses the delete
  StopWhileTheServiceReadsTheBody,  // the service reads a large body slowly; the user stops the
                                    // share while most of it still waits to be sent
  StopWhileACallStalls,  // a call before the upload gets no answer; the user stops the share
};

class OnlineDestination {
 public:
  virtual ~OnlineDestination() = default;

  virtual const char *name() const = 0;
  virtual bool takes(ServiceRoad road) const = 0;
  // The user defaults that point the program at the service (and trust its certificate).
  virtual QVariantMap preferences() const = 0;
  // The one of them that names the authority the program trusts for the service's certificate;
  // empty for a service spoken to without TLS.
  virtual QString trustedAuthorityKey() const { return {}; }
  // A profile of the service's account, signed in as a button's profile is read: its secrets in
  // the keyring. The destination's button name in the program.
  virtual Profile::Ptr profile() = 0;
  virtual QString buttonName() const { return QString::fromLatin1(name()); }
  // A handler as the share manager makes it (the user defaults must be in place).
  virtual std::unique_ptr<ShareHandlerBase> handler() = 0;
  // True when the destination takes movies only.
  virtual bool sharesMovies() const { return false; }

  // From now on the service carries each upload out and spoils its answer as `how` says (the
  // pause: a stall's length, or the time between trickled bytes).
  virtual void spoilUploadAnswers(SpoiledAnswer how, int pauseMs) = 0;
  virtual void refuseDeletes() = 0;
  // The service drops the sign-in it gave (SignInDropped).
  virtual void dropSignIn() {}
  virtual void clearFaults() = 0;
  // The captures the service holds, partial uploads too.
  virtual int copies() const = 0;
  // The upload's body has reached the service (the moment a Stop after the body is pressed).
  virtual bool uploadArrived() const { return copies() > 0; }
  // The fake's server that takes the upload (its pace, what it read); none for a file server.
  virtual LoopbackHttpServer *uploadServer() { return nullptr; }
};

// A destination whose service speaks HTTP (all but the file servers).
class OnlineWebDestination : public OnlineDestination {
 public:
  // A call the share makes before its upload (a sign-in or a look-up) is taken and then gets no
  // answer for `pauseMs` (StopWhileACallStalls); stalledCallHeld() once the service holds it.
  virtual void stallACallBeforeTheUpload(int pauseMs) = 0;
  virtual bool stalledCallHeld() const = 0;
  // The requests the service's fake took so far.
  virtual int requestsReceived() const = 0;
};

// Each adapter, made with a fake of its own when called.
std::vector<std::function<std::unique_ptr<OnlineDestination>()>> onlineDestinations();
// The web destinations among them.
std::vector<std::function<std::unique_ptr<OnlineWebDestination>()>> onlineWebDestinations();

// Writes `preferences` into the standard user defaults.
void installPreferences(const QVariantMap &preferences);

}  // namespace vesk::test
