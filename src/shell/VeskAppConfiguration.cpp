#include "shell/VeskAppConfiguration.h"

#include <QFile>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include "log/HVLog.h"
#include "net/XmlDocument.h"
#include "platform/GuardedFileRead.h"
#include "platform/Paths.h"

namespace vesk {

namespace {

// Larger files are not configurations; they are refused unread.
constexpr qint64 kMaxFileBytes = 1 << 20;

struct ValidFreer {
  void operator()(xmlValidCtxt *context) const { xmlFreeValidCtxt(context); }
};

// Validation messages would go to stderr; the outcome is all that counts.
void ignoreMessage(void *, const char *, ...) {}

bool hasElementChildren(const xmlNode *node) {
  for (const xmlNode *child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      return true;
    }
  }
  return false;
}

bool validatesAgainstInlineDeclarations(xmlDoc *doc) {
  const std::unique_ptr<xmlValidCtxt, ValidFreer> context(xmlNewValidCtxt());
  if (!context) {
    return false;
  }
  context->error = ignoreMessage;
  context->warning = ignoreMessage;
  // Against the inline declarations only: validating the document itself would fetch an external
  // document type it names.
  return xmlValidateDtd(context.get(), doc, doc->intSubset) == 1;
}

bool judgedByItsElements(const xmlNode *root) {
  for (const xmlNode *child = root->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) {
      continue;
    }
    if (!(Xml::isElement(child, "CheckForUpdates") || Xml::isElement(child, "ShowTutorial")) ||
        hasElementChildren(child)) {
      return false;
    }
  }
  return true;
}

std::once_flag gLoadOnce;
std::mutex gMutex;
VeskAppConfiguration::Parameters gParameters;   // guarded by gMutex

VeskAppConfiguration::Parameters current() {
  std::call_once(gLoadOnce, [] { VeskAppConfiguration::loadParameters(); });
  std::lock_guard lock(gMutex);
  return gParameters;
}

}  // namespace

bool VeskAppConfiguration::isValid() { return current().valid; }
bool VeskAppConfiguration::appUpdatesEnabled() { return current().appUpdatesEnabled; }
bool VeskAppConfiguration::tutorialEnabled() { return current().tutorialEnabled; }

QString VeskAppConfiguration::configurationFilePath() {
  return Paths::preferencesDir() + QStringLiteral("/VeskAppConfig.xml");
}

void VeskAppConfiguration::loadParameters() {
  std::optional<QByteArray> data;
  const QString path = configurationFilePath();
  if (QFile::exists(path)) {
    // Never blocking (a FIFO in its place) nor reading past the limit (a link to a device).
    data = GuardedFileRead::read(path, kMaxFileBytes).value_or(QByteArray());
  }
  const Parameters parameters = parametersFromData(data);
  if (!parameters.valid) {
    HVLogWithPrefix(LogCategory::Error, "Site configuration %s is not valid", qPrintable(configurationFilePath()));
  }
  std::lock_guard lock(gMutex);
  gParameters = parameters;
}

VeskAppConfiguration::Parameters VeskAppConfiguration::parametersFromData(const std::optional<QByteArray> &data) {
  Parameters parameters;
  if (!data) {
    return parameters;
  }
  // Broken markup is repaired where it can be; nothing is fetched from the network and no external
  // entity or document type is loaded.
  const auto doc = XmlDocument::read(*data, XmlDocument::Form::Repaired);
  if (!doc) {
    parameters.valid = false;
    return parameters;
  }
  const xmlNode *root = &doc->root();
  const bool hasInlineDeclarations =
      doc->hasDocumentType() && doc->document().intSubset->children != nullptr;
  parameters.valid = hasInlineDeclarations ? validatesAgainstInlineDeclarations(&doc->document())
                                           : judgedByItsElements(root);
  if (!parameters.valid) {
    return parameters;
  }
  for (const xmlNode *child = root->children; child; child = child->next) {
    if (Xml::isElement(child, "CheckForUpdates")) {
      parameters.appUpdatesEnabled = boolFromText(Xml::text(child));
    } else if (Xml::isElement(child, "ShowTutorial")) {
      parameters.tutorialEnabled = boolFromText(Xml::text(child));
    }
  }
  return parameters;
}

bool VeskAppConfiguration::boolFromText(const QString &text) {
  for (const QChar c : text) {
    if (c.isSpace()) {
      continue;
    }
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
  }
  return false;
}

}  // namespace vesk
