// window.external in the page and the program's side of its one call. The
// page's script sends the four texts with a key made for this run; the host
// page answers nothing that lacks it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A fresh random key for one run of the program.
QString NewExternalKey();

// The longest text, in UTF-16 units, that each of the four arguments may
// carry: what the form can produce, with room to spare. The document's
// bound follows from the sealed-text limit (a document within it, each
// character as two units); the snapshot's and the names' are stated here.
// Longer texts are never sent: the page's script sends only their lengths.
qsizetype ExternalTextBound(int argument);

// The script that defines window.external in the page, carrying `key` and
// the bounds. Empty if the program's resources are damaged.
QString ExternalScriptSource(const QString& key);

// One call as the page's script encodes it: each text as its length, a colon
// and the text; a text over its bound as its length and "!" alone.
struct CExternalCall {
  QStringList texts;    // four; an oversized one is empty
  int oversized = -1;   // the first argument over its bound (0-3), or -1
};

// The call in `message`; nothing unless it is exactly four such texts, each
// marked oversized exactly when it is over its bound.
std::optional<CExternalCall> DecodeExternalCall(const QString& message);
