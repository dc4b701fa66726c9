/*
 * Each conversion passes through UTF-8 so that the core's Cp1252 functions do the mapping in both
 * directions.
 */
#include "Windows1252.h"

#include "Cp1252.h"
#include "QtText.h"

QByteArray ToWindows1252(QStringView text) {
  return QByteArray::fromStdString(Utf8ToCp1252(ToUtf8(text)));
}

bool FitsWindows1252(QStringView text) { return Utf8FitsCp1252(ToUtf8(text)); }

QString FromWindows1252(QByteArrayView bytes) {
  return FromUtf8(Cp1252ToUtf8(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))));
}
