/*
 * Copies the core's header and trailer texts byte for byte into QByteArrays, with no conversion.
 */
#include "ViewableCopy.h"

#include "CopyFrame.h"

namespace {

QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QByteArray ViewableCopyHeader() { return Bytes(CopyFrameHeader()); }

QByteArray ViewableCopyTrailer() { return Bytes(CopyFrameTrailer()); }
