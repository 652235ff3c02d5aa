#pragma once

// A loopback stand-in for the Evernote service: HTTPS (its own certificate authority), the EDAM
// UserStore and NoteStore answered by Thrift's generated processors over the binary protocol, one
// POST per message. It checks what the client sends against the service's rules (content type,
// path, consumer key, token, the note's fields) and lists every departure in problems(); faults
// can be injected per call.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "edam/EDAM_types.h"

namespace vesk::test {

class LoopbackHttpServer;
class LocalCertificateAuthority;

class FakeEvernoteService {
 public:
  static inline const std::string kConsumerKey = "vesktester";
  static inline const std::string kConsumerSecret = "0f1e2d3c4b5a6978";

  struct Account {
    std::string userName = "ann";
    std::string password = "correct horse";
    std::string shardId = "s7";
    std::string token = "S=s7:U=1:E=token-4f2a9c";
  };

  // What an injected fault does to the next calls of one method.
  enum class Fault {
    None,
    SystemException,  // EDAMSystemException INTERNAL_ERROR
    CutShort,         // the call acts; its reply loses its second half
    HttpError,        // the call acts; status 500, empty body
    Stall,            // the call acts; no answer for `stallMs`
    Trickle,          // the call acts; its answer comes a byte every `stallMs`
    Dropped,          // the call acts; the connection goes without an answer
    EmptyToken,       // authenticate: a result without a token (once)
    OverLongList,     // listNotebooks: more notebooks than a client reads (100,001 empty ones)
  };

  FakeEvernoteService();
  ~FakeEvernoteService();

  // "127.0.0.1:port" (no scheme: the client adds https).
  QString host() const;
  QString caCertificatesFile() const;

  // Points the program's user defaults at the fake (host, consumer key and secret, authorities).
  void installUserDefaults() const;

  // State, set before a share.
  void setAccount(const Account &account);
  void setNotebooks(const std::vector<std::pair<std::string, std::string>> &nameAndGuid);
  void setFault(const std::string &method, Fault fault, int stallMs = 0);
  LoopbackHttpServer &server() { return *mServer; }

  // What came in.
  struct Call {
    std::string method;
    std::string path;
  };
  std::vector<Call> calls() const;
  std::vector<std::string> methods() const;
  std::vector<edam::Note> createdNotes() const;
  std::vector<std::string> trashedNotes() const;
  // The notes created and not in the trash: what the account shows.
  std::vector<edam::Note> liveNotes() const;
  std::vector<std::string> problems() const;
  int authenticateAttempts() const;

 private:
  class Handlers;
  QByteArray handle(const QByteArray &path, const QByteArray &contentType, const QByteArray &body,
                    int *status);

  QTemporaryDir mDir;
  std::unique_ptr<LocalCertificateAuthority> mAuthority;
  std::shared_ptr<Handlers> mHandlers;
  std::unique_ptr<LoopbackHttpServer> mServer;
};

}  // namespace vesk::test
