// The size of one pane of a two-pane splitter, kept until the splitter has been laid out and then applied.
#pragma once

class QSplitter;

namespace backup::ui {

// A splitter that has not been shown yet has no real size, so a size set
// then would be scaled away; the owner calls apply() from its showEvent.
class PendingSplitterSize final
{
public:
    PendingSplitterSize(QSplitter *splitter, int pane);

    // The size waiting to be applied, else the pane's current size.
    int size() const;
    void set(int size, bool splitterVisible);
    void apply();

private:
    QSplitter *m_splitter;
    int m_pane;
    int m_pending = -1;
};

} // namespace backup::ui
