#pragma once
// The programs' help: pages in the "help" folder of the programs' folder (not part of the system;
// a venue may install it or not). Every program opens it the same way and says the same when
// there is none.
#include <QString>

namespace orv {

class Translator;

namespace ProgramHelp {

// Opens the help at `topic` (a page file name), or the whole help file when the page is not
// there or no topic is given. Empty when it opened; otherwise what to tell the operator, in the
// language of `tr` (its "NoAyuda" and "NoAbreAyuda" strings).
QString open(const QString &topic, const Translator &tr);

} // namespace ProgramHelp
} // namespace orv
