#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

namespace vesk {

// What a destination lends to parts of the program that name no destination: the more ball's
// hosting account, the history menu's home pages and the web sites the success toast's marketing
// strip may link to. A destination offers them from its start-up hook (ProfileClass::startUp);
// the windows read them when they are made. Any thread.
namespace DestinationOffers {

// The default account of the hosting destination, which the more ball's "Hosting Account..."
// shows and changes.
struct DefaultAccount {
  std::function<QString()> emailAddress;  // the default account's e-mail; empty: none
  // The account window and its service calls; called on a worker thread (the window itself is
  // shown on the GUI thread). True when the user chose an account. `stop` ends both at once, with
  // no step left waiting for the GUI thread: the program's ending stops the worker and joins it.
  std::function<bool(std::stop_token stop)> change;
};
void setDefaultAccount(DefaultAccount account);
// Empty functions while no destination offers one.
DefaultAccount defaultAccount();

// An item of the history window's menu that opens a destination's home page.
struct HomePage {
  const char *menuText;     // looked up in the "Vesk" string table
  const char *redirectTag;  // RedirectManager::launchRedirectTag()
};
// Added once per redirect tag, in the order offered.
void addHomePage(HomePage page);
std::vector<HomePage> homePages();

// A registrable domain ("example.com") of a destination's own web site.
void addWebDomain(const QString &domain);
QStringList webDomains();

}  // namespace DestinationOffers
}  // namespace vesk
