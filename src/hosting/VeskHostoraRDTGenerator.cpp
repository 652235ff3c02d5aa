/*
 * Writes the player data as rootless XML into a string. The elements are version, type and player
 * file name, then one name/value parameter inside a parameterList, each chosen by whether the
 * medium is MPEG-4.
 */
#include "hosting/VeskHostoraRDTGenerator.h"

#include <QXmlStreamWriter>

namespace vesk {

QString VeskHostoraRDTGenerator::rdtDataStringForVideoFileIsMP4(bool isMP4) {
  QString text;
  // No writeStartDocument is called, so no XML declaration precedes the first element.
  QXmlStreamWriter writer(&text);
  writer.writeTextElement(QStringLiteral("version"), QStringLiteral("1.0.0"));
  writer.writeTextElement(QStringLiteral("type"), isMP4 ? QStringLiteral("mp4") : QStringLiteral("swf"));
  writer.writeTextElement(QStringLiteral("filename"), isMP4 ? QStringLiteral("veskh264player.swf")
                                                            : QStringLiteral("veskswfplayer.swf"));
  writer.writeStartElement(QStringLiteral("parameterList"));
  writer.writeStartElement(QStringLiteral("parameter"));
  writer.writeTextElement(QStringLiteral("name"),
                          isMP4 ? QStringLiteral("showbranding") : QStringLiteral("loaderstyle"));
  writer.writeTextElement(QStringLiteral("value"),
                          isMP4 ? QStringLiteral("false") : QStringLiteral("veskpro"));
  writer.writeEndElement();
  // Closes parameter and then parameterList, leaving no element open, so the text is complete
  // here.
  writer.writeEndElement();
  return text;
}

}  // namespace vesk
