// A label for a file or folder path: shortened in the middle to its width, the full path as hint.
#pragma once

#include <QLabel>

namespace backup::ui {

class PathLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit PathLabel(QWidget *parent = nullptr);

    void setPath(const QString &path);
    const QString &path() const { return m_path; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShownText();

    QString m_path;
};

} // namespace backup::ui
