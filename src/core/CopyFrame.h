// The fixed frame of the viewable copy: a style sheet and a title before the
// page snapshot, the closing tags after it. Plain ASCII, line feeds only.
#pragma once

#include <string>
#include <string_view>

// 850 bytes, from "<html>" to the line feed after "<body>".
std::string_view CopyFrameHeader();

// 16 bytes: "</body>" and "</html>", each followed by a line feed.
std::string_view CopyFrameTrailer();

// The whole copy of a snapshot already in Windows-1252.
std::string FramedCopy(std::string_view snapshot);
