// Folders as a table of nodes, each holding its parent and its own native name, with paths built only where wanted.
#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <utility>
#include <vector>

namespace backup::engine {

// A tree of any depth costs one node per folder, not one path per folder or
// file: the walk and the copy move from folder to folder and name each one
// by its node. Paths are put together only where a human reads them (report
// and error lines) and, as the byte form the folder chains open name by
// name, by a Cursor that changes only the part of the path that differs
// from the folder before (so walking a tree costs in proportion to its size,
// however deep it is).
//
// A root node (depth 0) stands for a folder opened by its path; its name is
// empty. The path of a node is the names below its root joined with "/". A
// name may be empty (kept where a path given by the user holds "//").
class FolderTree final
{
public:
    static constexpr std::uint32_t NoNode = UINT32_MAX;

    std::uint32_t addRoot();
    std::uint32_t add(std::uint32_t parent, const QByteArray &name);
    // The child `name` of `parent`, added unless it is there already.
    std::uint32_t child(std::uint32_t parent, const QByteArray &name);
    // Adds the names of `relative` (split at "/", a final "/" dropped) below `parent`, as child() does.
    std::uint32_t children(std::uint32_t parent, QByteArrayView relative);

    size_t size() const { return m_nodes.size(); }
    std::uint32_t parent(std::uint32_t node) const { return m_nodes[node].parent; }
    std::uint32_t depth(std::uint32_t node) const { return m_nodes[node].depth; }
    const QByteArray &name(std::uint32_t node) const { return m_nodes[node].name; }
    // The names from below the root down to `node`, joined with "/" (empty for a root).
    QByteArray path(std::uint32_t node) const;

    // The path of one node at a time; moving to another node rewrites only
    // the names below the folder the two have in common.
    class Cursor
    {
    public:
        explicit Cursor(const FolderTree &tree) : m_tree(&tree) {}
        const QByteArray &moveTo(std::uint32_t node);
        std::uint32_t node() const { return m_node; }
        const QByteArray &path() const { return m_path; }

    private:
        const FolderTree *m_tree;
        std::uint32_t m_node = NoNode;
        QByteArray m_path;
        std::vector<qsizetype> m_ends; // length of the path at each depth up to the current node
        std::vector<std::uint32_t> m_down;
    };

private:
    struct Node
    {
        std::uint32_t parent;
        std::uint32_t depth;
        QByteArray name;
    };
    std::vector<Node> m_nodes;
    QHash<std::pair<std::uint32_t, QByteArray>, std::uint32_t> m_children; // filled by child() only
};

} // namespace backup::engine
