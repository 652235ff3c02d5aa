/*
 * Turns a long link into a bit.ly short link. It builds a shorten request and fetches it with a
 * bounded wait, then reads the short link from the XML reply by its element path. Any failure
 * along the way gives nothing: an invalid link, no completed 200 reply, XML that does not parse, a
 * missing element, or a reply that is not an absolute http or https URL.
 */
#include "destinations/twitter/VeskBitlyProvider.h"

#include <chrono>

#include "destinations/twitter/TwitterXML.h"
#include "log/HVLog.h"
#include "net/HttpExchange.h"
#include "net/OAuth1Signature.h"

namespace vesk {

std::optional<QUrl> VeskBitlyProvider::shortenURL(const QUrl &longURL, std::stop_token stop) const {
  // An invalid link is refused before any network call is made.
  if (!longURL.isValid()) return std::nullopt;
  // The link is escaped: its own query would otherwise end ours, and the API key is sent over TLS.
  const QString address =
      QStringLiteral("https://%1/shorten?version=2.0.1&format=xml&longUrl=%2&login=%3&apiKey=%4")
          .arg(mSettings.bitlyAPIHost, OAuth1::percentEncode(longURL.toString(QUrl::FullyEncoded)),
               OAuth1::percentEncode(kLogin), OAuth1::percentEncode(mSettings.bitlyAPIKey));
  HttpExchange::Request request;
  request.url = address.toUtf8();
  // The 20-second setting bounds the exchange itself, while the 60-second deadline caps the whole
  // call; the stop token can end it sooner.
  request.timeOutSeconds = 20;
  request.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  request.caCertificatesFile = mSettings.bitlyCACertificatesFile;
  request.stop = std::move(stop);
  const HttpExchange::Result result = HttpExchange::perform(request);
  if (result.outcome != HttpExchange::Outcome::Completed || result.httpStatus != 200) {
    HVLogWithPrefix(LogCategory::Sharing, "bit.ly gave no reply (%ld)", result.httpStatus);
    return std::nullopt;
  }
  const std::optional<HVNRESTXML::Document> document = HVNRESTXML::parse(result.reply);
  if (!document) return std::nullopt;
  const std::optional<QString> shortUrl =
      TwitterXML::lastText(*document, {QStringLiteral("bitly"), QStringLiteral("results"),
                                       QStringLiteral("nodeKeyVal"), QStringLiteral("shortUrl")});
  if (!shortUrl) return std::nullopt;
  // The reply is trimmed, then parsed strictly, so malformed text fails the validity check below
  // instead of being repaired. Only web links pass the scheme test.
  const QUrl url(shortUrl->trimmed(), QUrl::StrictMode);
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    return std::nullopt;
  }
  return url;
}

}  // namespace vesk
