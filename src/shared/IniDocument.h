// In-memory ini text that keeps every line it does not change byte for byte.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace shared {

// Names are matched without regard to ASCII case. Only the first section of
// a name and the first key of a name in it count, as with the Windows
// private-profile functions; duplicates stay in the file untouched.
class IniDocument final
{
public:
    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    // The trimmed value, quotes around it removed; nullptr-like empty optional when absent.
    bool value(const QByteArray &section, const QByteArray &key, QByteArray &result) const;
    void setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    bool hasSection(const QByteArray &section) const;
    QList<QByteArray> keys(const QByteArray &section) const;
    QList<QByteArray> sections() const;
    // Removes every section of that name with all its lines.
    void eraseSection(const QByteArray &section);
    void deleteKey(const QByteArray &section, const QByteArray &key);

private:
    struct Section
    {
        QByteArray name;                  // as written in the file
        QByteArray header;                // the "[name]" line; empty for the lines before any section
        std::vector<QByteArray> lines;    // body lines without line ends
        QHash<QByteArray, int> firstKey;  // lower-case key -> index into lines
        int lastContentLine = -1;         // a new key goes after this line
        void index();
    };

    Section *findSection(const QByteArray &name);
    const Section *findSection(const QByteArray &name) const;
    void rebuildSectionIndex();

    std::vector<std::unique_ptr<Section>> m_sections; // m_sections[0] holds lines before the first header
    QHash<QByteArray, int> m_firstSection;             // lower-case name -> index
    QByteArray m_lineEnd = "\n";
    QByteArray m_bom;
};

} // namespace shared
