// Fitting the form to the paper when it is printed: the page is laid out as
// wide as on a screen, where nothing wraps, and scaled down to the paper's
// printable area; the focused field prints without its focus ring and its
// text cursor.
#pragma once

#include <QString>

class QPageLayout;

// A script for the page (run in a world of the program's own, so the page's
// scripts never see it) that sets these print rules for the given paper. It
// adds a style sheet that applies only to printing and changes nothing in
// the document's markup.
QString PrintFitScript(const QPageLayout& layout);
