// The programs' real help pages in a temporary install prefix, so window tests can check which page a command opens.
#pragma once

#include <QString>

class TempTree;

namespace InstalledHelp {

// Makes <tree>/bin the program folder of an installed tree whose
// share/sarvento/hilfe is the project's own help folder (a link to it), and
// returns <tree>/bin/.
QString install(TempTree &tree);

// The page of `program` for `helpContext` in that tree (it need not exist).
QString page(const TempTree &tree, const QString &program, int helpContext);

// Whether the project's help has a page of its own for the context.
bool hasPage(const QString &program, int helpContext);

} // namespace InstalledHelp
