// The scripts the program gives the form page are files of their own among
// the program's resources, next to the page's window.external.
#pragma once

#include <QString>

// The text of the script `name` (":/view/<name>.js"); empty if the program's
// resources are damaged.
QString PageScript(const QString& name);
