// The core's Windows-1252 mapping for Qt's strings: texts that go into the
// declaration files are Windows-1252 bytes, and Qt's own codecs cannot be
// relied on for that code page everywhere.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Each character becomes its Windows-1252 byte; a character the code page
// lacks (one code point, even outside the 16-bit range) becomes "?".
QByteArray ToWindows1252(QStringView text);

// True when every character of `text` has a Windows-1252 byte.
bool FitsWindows1252(QStringView text);

// Each byte becomes its character: the reverse of ToWindows1252.
QString FromWindows1252(QByteArrayView bytes);
