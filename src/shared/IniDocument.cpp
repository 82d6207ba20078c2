/*
 * Parses ini bytes into a list of sections that keep their body lines verbatim, edits those lines
 * in place and writes them back with the file's own byte-order mark and line end. Section 0 always
 * exists and holds the lines before the first header; it has no header line and is never found by
 * name. Two tables keep lookups cheap: m_firstSection maps a lower-cased name to the first section
 * of that name, and each section's firstKey maps a lower-cased key to its first line. Every edit
 * keeps these tables in step, either directly in setValue or through index() and
 * rebuildSectionIndex().
 */
#include "IniDocument.h"

namespace shared {

namespace {

// "[name]" -> name, or false when the line is no section header.
bool parseHeader(const QByteArray &line, QByteArray &name)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return false;
    // Any trimmed line starting with "[" is a header; without "]" the rest of the line is the
    // name, so "[Main" names Main. The raw line is kept as header so serialize() writes it
    // unchanged.
    const qsizetype close = trimmed.indexOf(']');
    name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// "key=value" -> key, or false for a line without "=" or with an empty key.
bool parseKey(const QByteArray &line, QByteArray &key)
{
    const qsizetype equals = line.indexOf('=');
    // A line starting with "=" has no key; one like " =x" passes here and is rejected by the empty
    // check after trimming.
    if (equals <= 0)
        return false;
    key = line.left(equals).trimmed();
    return !key.isEmpty();
}

QByteArray valueOf(const QByteArray &line)
{
    // For "Name = 'a b' " the text after the first "=" trims to "'a b'" and then loses its quotes,
    // giving "a b"; a lone quote stays, since two characters are needed.
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    // Quotes around the whole value are not part of it (private-profile rule).
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

void IniDocument::Section::index()
{
    firstKey.clear();
    lastContentLine = -1;
    // lastContentLine ends at the last non-blank line, so trailing blank lines keep separating
    // this section from the next header when setValue adds a key.
    for (int i = 0; i < int(lines.size()); ++i) {
        const QByteArray &line = lines[size_t(i)];
        QByteArray key;
        if (parseKey(line, key) && !firstKey.contains(key.toLower()))
            firstKey.insert(key.toLower(), i); // the first of duplicate keys counts
        if (!line.trimmed().isEmpty())
            lastContentLine = i;
    }
}

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    QByteArray text = bytes;
    // The UTF-8 byte-order mark is set aside here and put back in front by serialize().
    if (text.startsWith("\xEF\xBB\xBF")) {
        doc.m_bom = text.left(3);
        text.remove(0, 3);
    }
    // Only the first line decides: when it ends in CR LF, every line is written back with CR LF; a
    // CR before an LF is cut from every line either way.
    const qsizetype firstLf = text.indexOf('\n');
    if (firstLf > 0 && text.at(firstLf - 1) == '\r')
        doc.m_lineEnd = "\r\n";

    doc.m_sections.push_back(std::make_unique<Section>());
    Section *current = doc.m_sections.back().get();
    qsizetype start = 0;
    // A final LF ends the loop without adding an empty line; a last line without LF is still read,
    // and serialize() then gives it a line end.
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        QByteArray name;
        if (parseHeader(line, name)) {
            doc.m_sections.push_back(std::make_unique<Section>());
            current = doc.m_sections.back().get();
            current->name = name;
            current->header = line;
        } else {
            current->lines.push_back(line);
        }
    }
    for (auto &section : doc.m_sections)
        section->index();
    doc.rebuildSectionIndex();
    return doc;
}

void IniDocument::rebuildSectionIndex()
{
    m_firstSection.clear();
    // Walking backwards lets the first of duplicate names win: with [A] at 1 and [a] at 2, "a"
    // maps to 2 and is then overwritten with 1. Stopping at 1 keeps the lines before any header
    // out of the table.
    for (int i = int(m_sections.size()) - 1; i >= 1; --i)
        m_firstSection.insert(m_sections[size_t(i)]->name.toLower(), i);
}

QByteArray IniDocument::serialize() const
{
    QByteArray out = m_bom;
    for (const auto &section : m_sections) {
        if (!section->header.isEmpty())
            out += section->header + m_lineEnd;
        for (const QByteArray &line : section->lines)
            out += line + m_lineEnd;
    }
    return out;
}

IniDocument::Section *IniDocument::findSection(const QByteArray &name)
{
    const int index = m_firstSection.value(name.toLower(), -1);
    return index < 0 ? nullptr : m_sections[size_t(index)].get();
}

const IniDocument::Section *IniDocument::findSection(const QByteArray &name) const
{
    const int index = m_firstSection.value(name.toLower(), -1);
    return index < 0 ? nullptr : m_sections[size_t(index)].get();
}

bool IniDocument::value(const QByteArray &section, const QByteArray &key, QByteArray &result) const
{
    const Section *found = findSection(section);
    if (!found)
        return false;
    const int line = found->firstKey.value(key.toLower(), -1);
    if (line < 0)
        return false;
    result = valueOf(found->lines[size_t(line)]);
    return true;
}

void IniDocument::setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    Section *found = findSection(section);
    if (!found) {
        // A new section goes to the end of the file, after a blank line like
        // the Windows functions leave none; keep the file compact instead.
        auto created = std::make_unique<Section>();
        created->name = section;
        created->header = '[' + section + ']';
        m_sections.push_back(std::move(created));
        m_firstSection.insert(section.toLower(), int(m_sections.size()) - 1);
        found = m_sections.back().get();
    }
    const QByteArray line = key + '=' + value;
    // An existing key keeps its line and its place; only the text changes, written as key=value
    // with no blanks around "=".
    const int existing = found->firstKey.value(key.toLower(), -1);
    if (existing >= 0) {
        found->lines[size_t(existing)] = line;
        return;
    }
    // The new line goes right after the last non-blank line: for lines "a=1" and "" it lands at
    // index 1 and the blank line moves to index 2.
    const int position = found->lastContentLine + 1;
    found->lines.insert(found->lines.begin() + position, line);
    if (position < int(found->lines.size()) - 1) {
        // Lines after the insertion point moved down by one.
        for (auto it = found->firstKey.begin(); it != found->firstKey.end(); ++it)
            if (it.value() >= position)
                ++it.value();
    }
    found->firstKey.insert(key.toLower(), position);
    found->lastContentLine = position;
}

bool IniDocument::hasSection(const QByteArray &section) const
{
    return findSection(section) != nullptr;
}

QList<QByteArray> IniDocument::keys(const QByteArray &section) const
{
    QList<QByteArray> result;
    const Section *found = findSection(section);
    if (!found)
        return result;
    for (int i = 0; i < int(found->lines.size()); ++i) {
        QByteArray key;
        // Only the line that firstKey points to is listed, so each key appears once, in file order
        // and with its written case.
        if (parseKey(found->lines[size_t(i)], key) && found->firstKey.value(key.toLower(), -1) == i)
            result << key;
    }
    return result;
}

QList<QByteArray> IniDocument::sections() const
{
    QList<QByteArray> result;
    // Starting at 1 leaves out the lines before any header; a repeated name is listed only at its
    // first section.
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (m_firstSection.value(m_sections[i]->name.toLower(), -1) == int(i))
            result << m_sections[i]->name;
    return result;
}

void IniDocument::eraseSection(const QByteArray &section)
{
    const QByteArray lower = section.toLower();
    // Erasing from the back keeps the indices still to be visited valid, and index 0 is never
    // reached; the name table is rebuilt afterwards because later sections have moved.
    for (size_t i = m_sections.size(); i-- > 1;)
        if (m_sections[i]->name.toLower() == lower)
            m_sections.erase(m_sections.begin() + qsizetype(i));
    rebuildSectionIndex();
}

void IniDocument::deleteKey(const QByteArray &section, const QByteArray &key)
{
    Section *found = findSection(section);
    if (!found)
        return;
    const int line = found->firstKey.value(key.toLower(), -1);
    if (line < 0)
        return;
    found->lines.erase(found->lines.begin() + line);
    // Erasing shifts the lines below, so the key table is built anew; a duplicate of the deleted
    // key then becomes the first and visible one.
    found->index();
}

} // namespace shared
