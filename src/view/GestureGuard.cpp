/*
 * Returns the page script named "gesture-guard", as PageScript gives it.
 */
#include "GestureGuard.h"

#include "PageScript.h"

QString GestureGuardScript() { return PageScript(QStringLiteral("gesture-guard")); }
