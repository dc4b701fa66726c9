// window.external in the page and the program's side of its one call. The
// page's script sends the four texts with a key made for this run; the host
// page answers nothing that lacks it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A fresh random key for one run of the program.
QString NewExternalKey();

// The script that defines window.external in the page, carrying `key`.
// Empty if the program's resources are damaged.
QString ExternalScriptSource(const QString& key);

// The four texts of one call as the page's script encodes them (each text as
// its length, a colon and the text); nothing unless the message is exactly
// four such texts.
std::optional<QStringList> DecodeExternalCall(const QString& message);
