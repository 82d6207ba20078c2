// One of the program's own modules (windows, sound), loaded from its private folder when first needed.
#pragma once

#include <QString>

namespace backup::ui {

// The modules lie in <executable folder>/SARVENTO_MODULE_FOLDER, which is
// <prefix>/<libdir>/sarvento once installed and the matching folder of the
// build tree. They take the core symbols from the executable, so they are
// loaded with every symbol resolved at once: a module that does not fit the
// executable fails here, with a message, instead of crashing later.
class ProgramModule
{
public:
    explicit ProgramModule(const char *fileName);

    // The entry `name`, loading the module first; null when the module is
    // missing, cannot be loaded or lacks the entry (see errorText()). The
    // module is never unloaded: objects it made may live until exit.
    void *entry(const char *name);

    // Why the last entry() gave null, in German, naming the module file.
    QString errorText() const;

    // The folder the program's modules are loaded from.
    static QString folder();

private:
    bool load();

    QString m_fileName;
    void *m_handle = nullptr;
    QString m_error;
};

} // namespace backup::ui
