/*
 * Keeps the hosting account, home pages and web domains that destinations offer in process-wide
 * variables behind one mutex. The setters replace the account or append without duplicates, and
 * the getters return copies taken under the lock, so a caller never sees a list while it is being
 * changed.
 */
#include "sharing/DestinationOffers.h"

#include <QLatin1String>
#include <mutex>

namespace vesk::DestinationOffers {

namespace {

std::mutex gMutex;
DefaultAccount gDefaultAccount;       // guarded by gMutex
std::vector<HomePage> gHomePages;     // guarded by gMutex
QStringList gWebDomains;              // guarded by gMutex

}  // namespace

void setDefaultAccount(DefaultAccount account) {
  std::lock_guard lock(gMutex);
  gDefaultAccount = std::move(account);
}

DefaultAccount defaultAccount() {
  std::lock_guard lock(gMutex);
  return gDefaultAccount;
}

void addHomePage(HomePage page) {
  std::lock_guard lock(gMutex);
  for (const HomePage &held : gHomePages) {
    // Duplicates are found by comparing the tags' text, not their pointers, so a second page with
    // an equal tag is dropped even when its menu text differs.
    if (QLatin1String(held.redirectTag) == QLatin1String(page.redirectTag)) return;
  }
  gHomePages.push_back(page);
}

std::vector<HomePage> homePages() {
  std::lock_guard lock(gMutex);
  return gHomePages;
}

void addWebDomain(const QString &domain) {
  std::lock_guard lock(gMutex);
  if (!gWebDomains.contains(domain)) gWebDomains << domain;
}

QStringList webDomains() {
  std::lock_guard lock(gMutex);
  return gWebDomains;
}

}  // namespace vesk::DestinationOffers
