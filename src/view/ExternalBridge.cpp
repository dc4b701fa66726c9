#include "ExternalBridge.h"

#include "PageScript.h"
#include "Sealing.h"

#include <QRandomGenerator>

namespace {
// More UTF-16 units than the engine lets a script's string hold.
constexpr qsizetype kLongestScriptString = qsizetype{1} << 32;

// The largest document whose sealed text stays within the limit, in bytes.
std::size_t LargestDocument() {
  std::size_t n = kSealedTextLimit;
  while (n > 0 && !SealedTextFits(n)) --n;
  return n;
}
}  // namespace

QString NewExternalKey() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString key = QStringLiteral("zeq-");
  for (const quint32 word : words) key += QString::number(word, 16).rightJustified(8, u'0');
  return key;
}

qsizetype ExternalTextBound(int argument) {
  // A character outside the 16-bit range takes two units and becomes one
  // byte of the document.
  static const qsizetype kDocument = 2 * static_cast<qsizetype>(LargestDocument());
  // The page's snapshot is some 25,000 characters with the taxpayer's
  // values; a million leaves room for any name the fields can hold.
  constexpr qsizetype kSnapshot = 1 << 20;
  // A form number or NIT becomes one file or folder name of at most 255
  // bytes; longer ones get their own message from the request, up to this.
  constexpr qsizetype kName = 4096;
  switch (argument) {
    case 0: return kDocument;
    case 2: return kSnapshot;
    default: return kName;
  }
}

QString ExternalScriptSource(const QString& key) {
  QString source = PageScript(QStringLiteral("external"));
  if (source.isEmpty()) return {};
  source.replace(QStringLiteral("@KEY@"), key);
  for (int i = 0; i < 4; ++i)
    source.replace(QStringLiteral("@BOUND%1@").arg(i), QString::number(ExternalTextBound(i)));
  return source;
}

std::optional<CExternalCall> DecodeExternalCall(const QString& message) {
  CExternalCall call;
  qsizetype at = 0;
  for (int i = 0; i < 4; ++i) {
    qsizetype length = 0;
    const qsizetype start = at;
    while (at < message.size() && message[at].isDigit() && message[at].unicode() < 0x80) {
      length = length * 10 + (message[at].unicode() - u'0');
      // Longer than any string a script can make: no overflow of the length.
      if (length > kLongestScriptString) return std::nullopt;
      ++at;
    }
    if (at == start || at >= message.size()) return std::nullopt;
    const bool oversized = length > ExternalTextBound(i);
    if (message[at] == u'!') {
      if (!oversized) return std::nullopt;
      if (call.oversized < 0) call.oversized = i;
      call.texts << QString();
      ++at;
      continue;
    }
    if (message[at] != u':' || oversized) return std::nullopt;
    ++at;
    if (length > message.size() - at) return std::nullopt;
    call.texts << message.mid(at, length);
    at += length;
  }
  if (at != message.size()) return std::nullopt;
  return call;
}
