/*
 * Nodes are appended to one vector, so a node's number is its index and stays valid for the tree's
 * life. child() and children() look up each (parent, name) pair in a hash before adding, so the
 * same name under the same parent gives back the same node, while add() appends without looking. A
 * Cursor builds paths one step at a time. It walks up from its current node and from the new node
 * to the folder they share, cuts its path back to that folder's recorded length, and appends the
 * names below it.
 */
#include "FolderTree.h"

#include <algorithm>

namespace backup::engine {

std::uint32_t FolderTree::addRoot()
{
    m_nodes.push_back({NoNode, 0, QByteArray()});
    return std::uint32_t(m_nodes.size() - 1);
}

std::uint32_t FolderTree::add(std::uint32_t parent, const QByteArray &name)
{
    // The parent must already exist. The depth, one more than the parent's, is what lets the
    // Cursor line up its two upward walks.
    m_nodes.push_back({parent, m_nodes[parent].depth + 1, name});
    return std::uint32_t(m_nodes.size() - 1);
}

std::uint32_t FolderTree::child(std::uint32_t parent, const QByteArray &name)
{
    const auto key = std::make_pair(parent, name);
    const auto found = m_children.constFind(key);
    if (found != m_children.cend())
        return found.value();
    const std::uint32_t node = add(parent, name);
    // Only nodes made here enter the hash; a name added directly with add() is not found here and
    // would be added a second time.
    m_children.insert(key, node);
    return node;
}

std::uint32_t FolderTree::children(std::uint32_t parent, QByteArrayView relative)
{
    // Only one trailing slash is dropped, so "a/b/" becomes "a/b". An empty text returns `parent`
    // itself.
    if (relative.endsWith('/'))
        relative.chop(1);
    if (relative.isEmpty())
        return parent;
    for (qsizetype start = 0;;) {
        const qsizetype slash = relative.indexOf('/', start);
        const qsizetype end = slash < 0 ? relative.size() : slash;
        // An empty piece, as in "a//b", becomes a child with an empty name.
        parent = child(parent, relative.sliced(start, end - start).toByteArray());
        if (slash < 0)
            return parent;
        start = slash + 1;
    }
}

QByteArray FolderTree::path(std::uint32_t node) const
{
    Cursor cursor(*this);
    return cursor.moveTo(node);
}

// Up from both nodes to the folder they have in common, then down to the
// new one: the path is cut back to that folder and the names below are appended.
const QByteArray &FolderTree::Cursor::moveTo(std::uint32_t node)
{
    if (node == m_node)
        return m_path;
    m_down.clear();
    std::uint32_t from = m_node;
    std::uint32_t to = node;
    // A fresh cursor has no path yet, so every node from the target up to and including its root
    // is queued.
    if (from == NoNode) {
        for (; to != NoNode; to = m_tree->parent(to))
            m_down.push_back(to);
    } else {
        while (m_tree->depth(to) > m_tree->depth(from)) {
            m_down.push_back(to);
            to = m_tree->parent(to);
        }
        while (m_tree->depth(from) > m_tree->depth(to))
            from = m_tree->parent(from);
        // With depths aligned, both sides step up together until they meet. If they lie under
        // different roots, both reach NoNode and the whole path is rebuilt.
        while (from != to) { // different roots meet at NoNode
            m_down.push_back(to);
            to = m_tree->parent(to);
            from = m_tree->parent(from);
        }
    }
    if (to == NoNode) {
        m_path.clear();
        m_ends.clear();
    } else {
        // m_ends holds the path length at each depth. Example: at "a/b/c" the ends are [0,1,3,5].
        // Moving to "a/x" meets at "a" (depth 1), keeps [0,1], cuts the path to "a", then appends
        // "/x".
        m_ends.resize(m_tree->depth(to) + 1);
        m_path.truncate(m_ends.back());
    }
    for (auto it = m_down.rbegin(); it != m_down.rend(); ++it) {
        // A root's name is empty and a depth-1 name starts the path, so only names from depth 2 on
        // get a separating slash.
        if (m_tree->depth(*it) > 1)
            m_path += '/';
        m_path += m_tree->name(*it);
        m_ends.push_back(m_path.size());
    }
    m_node = node;
    return m_path;
}

} // namespace backup::engine
