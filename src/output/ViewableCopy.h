// The core's frame of the viewable copy as Qt bytes: a style sheet and a
// title before the page snapshot, the closing tags after it. Plain ASCII, line
// feeds only.
#pragma once

#include <QByteArray>

// 850 bytes, from "<html>" to the line feed after "<body>".
QByteArray ViewableCopyHeader();

// 16 bytes: "</body>" and "</html>", each followed by a line feed.
QByteArray ViewableCopyTrailer();
