// The core speaks UTF-8; Qt speaks UTF-16. The conversions at the border.
#pragma once

#include "Messages.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// UTF-8 of `text`; a lone surrogate becomes U+FFFD, which no code page has.
std::string ToUtf8(QStringView text);

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString QtText(Msg id) { return FromUtf8(MessageText(id)); }
